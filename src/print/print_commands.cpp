// The PRINT FUNCTIONS menu (PR) with its prompts and submenus.
#include "print/print_commands.h"

#include <optional>

#include "backend/keys.h"
#include "base/cell_ref.h"
#include "base/file_kinds.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "files/print_device.h"
#include "formula/date_text.h"
#include "sheet/worksheet.h"

namespace print {

namespace {

const char* const PRINT_BAR = "..print ..block ..skip  ..layout..contrl        ..save  ..use   ..documt";
const char* const VIEW_PRINT_BAR = "..print ..block ..skip  ..layout..contrl        ..save  ..use   ";
const char* const NOTHING_PRINTED = "nothing printed: the page leaves no room";

sheet::CellRef ref(int line, int col) { return sheet::CellRef{0, int16_t(line), int16_t(col)}; }

Job newJob() { return Job{formula::todayText(), [] { return console::checkInterrupt(); }}; }

// Runs one output operation on the print device and flushes it. False when the device could not be
// attached (reported). On the queue the output joins the job being written, or starts one named after
// the worksheet.
template <typename Output>
bool onDevice(Output output) {
    files::FileRec rec;
    if (!files::openPrintDevice(rec, sheet::header().fileName.view())) return false;
    output(rec);
    files::flushPrintDevice(rec);
    return true;
}

// The end of a print command: its job, with the skips written before it, goes to the queue.
void endCommand() { (void)files::endPrintJob(); }  // a refusal was shown

void printCommand(PrintSource& source) {
    if (!settings().blockDefined) {
        console::beep();
        return;
    }
    // Nothing is sent, and a job of skips waits for the next command.
    if (!roomToPrint(source)) {
        console::showMessage(NOTHING_PRINTED);
        return;
    }
    if (onDevice([&](files::FileRec& rec) { (void)printBlock(source, rec, newJob()); })) endCommand();
}

void documentCommand() {
    const Settings& s = settings();
    console::PromptFields f;
    console::presetBlock(f, s.blockDefined, 1, s.blockFirst, s.blockLast);
    if (!console::runPrompt("document cells in block \"c1:\"c2", f)) return;
    console::orderCorners(f, 1, 2);
    setBlock(f.ref[1], f.ref[2]);
    if (!roomToDocument()) {
        console::showMessage(NOTHING_PRINTED);
        return;
    }
    if (onDevice([](files::FileRec& rec) { (void)documentBlock(rec, newJob()); })) endCommand();
}

void blockCommand() {
    const Settings& s = settings();
    console::PromptFields f;
    console::presetBlock(f, s.blockDefined, 1, s.blockFirst, s.blockLast);
    if (!console::runPrompt("define print block \"c1:\"c2", f)) return;
    console::orderCorners(f, 1, 2);
    setBlock(f.ref[1], f.ref[2]);
}

void skipMenu() {
    switch (console::chooseFromMenu("..line  ..page  ", "SKIP")) {
        case console::K_F1: (void)onDevice([](files::FileRec& rec) { skipLine(rec); }); break;
        case console::K_F2: (void)onDevice([](files::FileRec& rec) { skipPage(rec); }); break;
        case console::K_ESC: break;
        default: console::beep(); break;
    }
}

void sizeCommand() {
    console::PromptFields f;
    f.ref[1] = ref(settings().pageLines, 0);
    f.ref[2] = ref(settings().pageWidth, 0);
    if (!console::runPrompt("page size: \"n  lins \"n  chars wide", f)) return;
    setPageSize(f.ref[1].line, f.ref[2].line);
}

// A field of the frame prompts holds the frame's value; without a frame it shows blank (NO_FRAME is
// negative) and must be typed: a line field is then unset, a col field does not read as a col.
void presetFrameField(console::PromptFields& f, int k, int value, bool isLine) {
    f.ref[k] = isLine ? ref(value, 0) : ref(0, value);
}

void frameLinesCommand() {
    console::PromptFields f;
    presetFrameField(f, 1, settings().frameFirstLine, true);
    presetFrameField(f, 2, settings().frameLastLine, true);
    if (!console::runPrompt("frame lines: \"L1:\"L2", f)) return;
    setFrameLines(f.ref[1].line, f.ref[2].line);
}

void frameColsCommand() {
    console::PromptFields f;
    presetFrameField(f, 1, settings().frameFirstCol, false);
    presetFrameField(f, 2, settings().frameLastCol, false);
    if (!console::runPrompt("frame cols: \"C1:\"C2", f)) return;
    setFrameCols(f.ref[1].col, f.ref[2].col);
}

void frameMenu() {
    switch (console::chooseFromMenu("..lines ..cols  ..clear ", "SET/CLEAR PAGE FRAME")) {
        case console::K_F1: frameLinesCommand(); break;
        case console::K_F2: frameColsCommand(); break;
        case console::K_F3: clearFrames(); break;
        case console::K_ESC: break;
        default: console::beep(); break;
    }
}

// A one-field text prompt that starts with the current text.
template <int C>
bool askText(const char* templ, const PString<C>& current, PString<72>& answer) {
    console::PromptFields f;
    console::setFieldText(f, 1, current.view());
    if (!console::runPrompt(templ, f)) return false;
    answer = f.text[1];
    return true;
}

void titleCommand() {
    PString<72> text;
    if (askText("report title: \"s ", settings().title, text)) setTitle(text.view());
}

void controlCommand() {
    PString<72> text;
    if (askText("printer control chars: \"s ", settings().controlChars, text)) setControlChars(text.view());
}

void layoutMenu() {
    console::chooseAndRun("..size  ..frame ..title ", "PAGE LAYOUT", [](void*) { sizeCommand(); },
                          [](void*) { frameMenu(); }, [](void*) { titleCommand(); });
}

void saveCommand() {
    std::optional<console::FileAnswer> answer = console::askFileName("save", "", file_kinds::PRINT_SETTINGS.letter);
    if (answer) (void)savePrc(answer->name.view());  // a failed save was reported and kept the old file
}

void useCommand() {
    std::optional<console::FileAnswer> answer = console::askFileName("use", "", file_kinds::PRINT_SETTINGS.letter);
    if (answer) (void)usePrc(answer->name.view());  // a file that could not be read was reported
}

}  // namespace

void printMenu(PrintSource& source, bool offerDocument) {
    if (!files::printerReady()) return;
    for (;;) {
        switch (console::chooseFromMenu(offerDocument ? PRINT_BAR : VIEW_PRINT_BAR, "PRINT FUNCTIONS")) {
            case console::K_F1: printCommand(source); break;
            case console::K_F2: blockCommand(); break;
            case console::K_F3: skipMenu(); break;
            case console::K_F4: layoutMenu(); break;
            case console::K_F5: controlCommand(); break;
            case console::K_F7: saveCommand(); break;
            case console::K_F8: useCommand(); break;
            case console::K_F9: documentCommand(); break;  // only on the bar that offers it
            case console::K_ESC:
                // Skips written after the last print command are a job of their own.
                (void)files::endPrintJob();  // a refusal was shown
                return;
            default: console::beep(); break;
        }
    }
}

}  // namespace print
