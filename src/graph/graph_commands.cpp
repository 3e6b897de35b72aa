// The GRAPH FUNCTIONS menu (GR): curves, type, titles, the graph file, show and print.
#include "graph/graph_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/picture.h"
#include "base/file_kinds.h"
#include "base/options.h"
#include "commands/display.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "files/file_rec.h"
#include "files/picture_print.h"
#include "graph/definition.h"
#include "graph/drawing.h"
#include "sheet/worksheet.h"

namespace graph {

namespace {

// Runs the graph menu as a loop in which each function key starts one command on the shared
// definition behind state(). The editing commands copy that definition, change the copy and store
// it whole with setDefinition, so a cancelled prompt leaves it as it was. drawGraph renders the
// definition into one reused picture, which is then shown until a key or printed. saveGraph and
// loadGraph carry the definition to and from a graph file. graphMenu must call initialiseOnce
// before any command, since they all start from the stored definition.
const char* const GRAPH_BAR = "..show  ..curves..type  ..labels..print         ..save  ..use   ";
const char* const ORIENTATION_BAR = "..lines ..colmns";
// Each entry takes 8 characters and stands for one function key from F1 on. The order must match
// GraphType, because chooseGraphType computes the type from the key.
const char* const TYPE_BAR = "..bar   ..sbar  ..line  ..token ..toklin..xy    ..tokxy ..scattr";
const char* const TITLES_BAR = "..graph ..x-axis..y-axis";
const char* const SCALING_ERROR = "scaling error";

// The picture of the last drawing: kept so that showing and printing need no allocation per key.
console::Picture& picture() {
    static console::Picture p;
    return p;
}

// A picture that went straight to the device gives no message; a failure or a written file does.
void printMessage(const files::PicturePrintResult& r) {
    if (!r.printed) console::showMessage(r.errorText);
    else if (!r.fileWritten.empty()) console::showMessage("graph printed to " + r.fileWritten);
}

// The picture in the form the print device takes, as one job named after the worksheet or as a file.
files::PicturePrintResult printPicture(const console::Picture& p) {
    // The same format value selects the encoder and goes along with the bytes, so the two cannot
    // disagree. Formats other than SVG and PDF are encoded as PNG.
    files::PictureFormat format = files::pictureFormat();
    std::vector<uint8_t> bytes = format == files::PictureFormat::SVG   ? console::encodeSvg(p)
                                 : format == files::PictureFormat::PDF ? console::encodePdf(p)
                                                                       : console::encodePng(p, 1, true);
    return files::printPicture(bytes, format, sheet::header().fileName.view());
}

}  // namespace

void drawGraph(bool print) {
    Geometry g = geometryFor(options::get().herculesPreference);
    console::Picture& p = picture();
    const DrawResult result = drawPicture(state().definition, g, p);
    // Returns before the screen is switched, so the message appears on the text screen and the
    // half-drawn picture is not shown.
    if (result == DrawResult::SCALING_ERROR) {
        console::showMessage(SCALING_ERROR);
        return;
    }
    console::setGraphOnScreen(true);
    console::flushScreen();
    // The backend gets a pointer, not a copy; the picture is static and is not redrawn until
    // showPicture(nullptr) has taken it away.
    console::backend().showPicture(&p);
    std::optional<files::PicturePrintResult> printed;
    if (print) printed = printPicture(p);
    else console::readRawKey();
    console::backend().showPicture(nullptr);
    console::touchScreen();
    console::setGraphOnScreen(false);
    // The print result is held back until the text screen is active again, since a message shown
    // earlier would fall in the time the graph covers the screen.
    if (printed) printMessage(*printed);
}

void chooseCurves() {
    const GraphState& s = state();
    console::PromptFields fields;
    console::presetBlock(fields, s.curvesBlockChosen, 1, s.definition.blockCorner1, s.definition.blockCorner2);
    if (console::runPrompt("get curves from block \"c1:\"c2", fields)) {
        // Drawing counts offsets upwards from the first corner, so a reversed pair would yield no
        // curves or no points.
        console::orderCorners(fields, 1, 2);
        GraphDefinition d = s.definition;
        d.blockCorner1 = fields.ref[1];
        d.blockCorner2 = fields.ref[2];
        setDefinition(d);
        setCurvesBlockChosen();
    }
    // The orientation is asked even when the block prompt was cancelled, so it can be changed
    // alone.
    uint8_t key = console::chooseFromMenu(ORIENTATION_BAR, "CURVES OCCUR AS:");
    if (key == console::K_F1 || key == console::K_F2) {
        // Read again from state() so that corners stored just above are kept.
        GraphDefinition d = state().definition;
        d.curveOrientation = key == console::K_F1 ? 0 : 1;
        setDefinition(d);
    }
    sheet::redisplayWorksheet();
}

void chooseGraphType() {
    uint8_t key = console::chooseFromMenu(TYPE_BAR, "PICK TYPE OF GRAPH");
    if (key >= console::K_F1 && key <= console::K_F8) {
        GraphDefinition d = state().definition;
        // F4, for example, gives 3, which is TOKEN. This relies on consecutive key codes from F1
        // to F8.
        d.graphType = uint16_t(key - console::K_F1);
        setDefinition(d);
    }
}

void enterTitles() {
    uint8_t key = console::chooseFromMenu(TITLES_BAR, "ENTER TITLES");
    console::PromptFields fields;
    console::presetFromCursor(fields, 1);
    if (!console::runPrompt("get title from cell:\"c ", fields)) return;
    // What is stored is the cell's position, not its text; the text is read at each drawing.
    GraphDefinition d = state().definition;
    if (key == console::K_F2) d.xTitleCell = fields.ref[1];
    else if (key == console::K_F3) d.yTitleCell = fields.ref[1];
    else d.graphTitleCell = fields.ref[1];
    setDefinition(d);
}

void saveGraph() {
    std::optional<console::FileAnswer> answer = console::askFileName("save", "", file_kinds::GRAPH.letter);
    if (answer) {
        files::FileRec rec;
        if (files::openWrite(rec, answer->name.view(), file_kinds::GRAPH.ext, true)) {
            std::array<uint8_t, GRAPH_FILE_SIZE> bytes = encodeDefinition(state().definition);
            files::writeBytes(rec, bytes.data(), int(bytes.size()));
            // A failed commit has been reported by the file layer; the old file is untouched.
            (void)files::commitWrite(rec);
        }
    }
    sheet::redisplayWorksheet();
}

void loadGraph() {
    std::optional<console::FileAnswer> answer = console::askFileName("use", "", file_kinds::GRAPH.letter);
    if (!answer) return;
    files::FileRec rec;
    if (!files::openRead(rec, answer->name.view(), file_kinds::GRAPH.ext, true)) {
        sheet::redisplayWorksheet();
        return;
    }
    std::vector<int16_t> words;
    // The number of words tells the layouts apart: fewer than 32 is too short, 32 to 126 is the
    // current layout, 127 the older one. Reading can therefore stop at 127.
    while (words.size() < size_t(OLD_LAYOUT_WORDS)) {
        uint8_t pair[2] = {0, 0};
        if (!files::readBytes(rec, pair, 2)) break;
        // The low byte comes first. The bytes FF FF become -1, the line number that stands for no
        // title.
        words.push_back(int16_t(pair[0] | pair[1] << 8));
    }
    files::closeRead(rec);
    // Works on a copy, so the stored definition changes in one step or not at all.
    GraphDefinition d = state().definition;
    // A file too short for a whole definition is refused: the definition stays as it was.
    if (applyFileWords(d, words) == GraphFileKind::TOO_SHORT) console::showMessage("error loading");
    else setDefinition(d);
    sheet::redisplayWorksheet();
}

void graphMenu() {
    initialiseOnce();
    for (;;) {
        uint8_t key = console::chooseFromMenu(GRAPH_BAR, "GRAPH FUNCTIONS");
        switch (key) {
            case console::K_ESC: return;
            case console::K_F1:
                drawGraph(false);
                sheet::redisplayWorksheet();
                break;
            case console::K_F2: chooseCurves(); break;
            case console::K_F3: chooseGraphType(); break;
            case console::K_F4: enterTitles(); break;
            case console::K_F5:
                drawGraph(true);
                sheet::redisplayWorksheet();
                break;
            case console::K_F7: saveGraph(); break;
            case console::K_F8:
                loadGraph();
                setCurvesBlockChosen();
                break;
            // Keys without a command, such as F6 with its blank place in the bar, just show the
            // menu again.
            default: break;
        }
    }
}

}  // namespace graph
