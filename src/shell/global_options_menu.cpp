// Global options menu (PMT): video type, drives, relative references, print device, and the save.
#include "shell/global_options_menu.h"

#include "backend/keys.h"
#include "base/options.h"
#include "base/work_mode.h"
#include "console/menus.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "shell/file_utilities_menu.h"
#include "shell/preferences.h"

namespace options {

namespace {

// recalc, screen, encode and undo (F6 to F9) are Plexo's own options, saved with the others.
const char* const OPTIONS_BAR = "..save  ..video ..drives..relref..printf..recalc..screen..encode..undo  ";
const char* const OPTIONS_TITLE = "SET/SAVE GLOBAL DEFAULT OPTIONS";
// The order of the items is tied to the keys: the first is chosen with F1, the second with F2, the
// third with F3, so moving an item here means moving its case in videoMenu too.
const char* const VIDEO_BAR = "..b&w   ..color ..herc  ";
const char* const VIDEO_TITLE = "PICK VIDEO TYPE";

// The choice is held in two preferences, colour and Hercules, and each item sets both, so that
// nothing of an earlier choice stays behind: going from herc to color must also clear Hercules.
// Esc changes neither.
void videoMenu() {
    switch (console::chooseFromMenu(VIDEO_BAR, VIDEO_TITLE)) {
        case console::K_F1:
            setColourPreference(false);
            setHerculesPreference(false);
            console::selectAttributes();
            shell::redisplayScreen();
            break;
        case console::K_F2:
            setColourPreference(true);
            setHerculesPreference(false);
            console::selectAttributes();
            shell::redisplayScreen();
            break;
        case console::K_F3:
            // Text stays monochrome; the new attributes show with the next redraw.
            setColourPreference(false);
            console::selectAttributes();
            setHerculesPreference(true);
            break;
        default:
            break;
    }
}

// The prompt starts with the present device filled in; leaving it with Esc keeps that device.
void printDeviceItem() {
    console::PromptFields fields;
    console::setFieldText(fields, 1, get().printDevice.view());
    if (console::runPrompt("set print device to: \"s ", fields)) setPrintDevice(fields.text[1].view());
}

void recalcMenu() {
    console::chooseAndRun("..manual..auto  ", "RECALCULATE WORKSHEETS:", [](void*) { setAutoRecalc(false); },
                          [](void*) { setAutoRecalc(true); }, console::beepOperation);
}

// The screen: the whole window, or the classic 80 x 25 in its top left corner.
void screenMenu() {
    console::chooseAndRun("..window..80x25 ", "SCREEN SIZE:", [](void*) { setClassicScreen(false); },
                          [](void*) { setClassicScreen(true); }, console::beepOperation);
    // Runs after the choice has been stored and before the redraw, so that the screen is drawn in
    // the size just picked.
    console::followWindowSize();
    shell::redisplayScreen();
}

void encodingMenu() {
    console::chooseAndRun(
        "..cp437 ..utf-8 ", "WRITE DIF AND TEXT FILES IN", [](void*) { setUtf8Output(false); },
        [](void*) { setUtf8Output(true); }, console::beepOperation);
}

// How many steps of changes a worksheet or table view keeps for undo: 0 to 999, 0 keeping none.
void undoStepsItem() {
    console::PromptFields fields;
    // The prompt's number field is passed as a cell reference whose line part carries the number,
    // so the present count goes in, and the answer comes back, through ref[1].line.
    fields.ref[1] = sheet::CellRef{0, int16_t(get().undoSteps), 0};
    if (!console::runPrompt("keep \"n  steps of changes for undo (0 to 999)", fields)) return;
    int steps = fields.ref[1].line;
    // The prompt itself does not enforce the range its text names. An entry of -1 beeps and leaves
    // the old count, while 0 is accepted and turns undo off.
    if (steps < 0 || steps > MAX_UNDO_STEPS) {
        console::beep();
        return;
    }
    setUndoSteps(steps);
}

// The unused pointer is there because chooseAndRun takes its actions in this form.
void showAsPositions(void*) { setRelRefAsPosition(true); }
void showAsOffsets(void*) { setRelRefAsPosition(false); }

}  // namespace

void relRefMenu() {
    console::chooseAndRun("..absol ..reltv ", "SHOW RELATIVE REFERENCES AS:", showAsPositions, showAsOffsets,
                          nullptr);
    shell::redisplayScreen();
}

// Items change the options at once, but only F1 calls savePreferences; Esc leaves without saving
// and does not take the changes back.
void globalOptionsMenu() {
    for (;;) {
        switch (console::chooseFromMenu(OPTIONS_BAR, OPTIONS_TITLE)) {
            case console::K_ESC:
                return;
            case console::K_F1:
                savePreferences();
                return;
            case console::K_F2:
                videoMenu();
                break;
            case console::K_F3:
                // Runs its own loop; when it ends, this menu is offered again.
                files::modifyDriveMenu();
                break;
            case console::K_F4:
                relRefMenu();
                break;
            case console::K_F5:
                printDeviceItem();
                break;
            case console::K_F6:
                recalcMenu();
                break;
            case console::K_F7:
                screenMenu();
                break;
            case console::K_F8:
                encodingMenu();
                break;
            case console::K_F9:
                undoStepsItem();
                break;
            default:
                break;
        }
    }
}

}  // namespace options
