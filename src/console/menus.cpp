// Function-key menus (CM).
#include "console/menus.h"

#include <string>

#include "base/arena.h"
#include "base/pstring.h"
#include "base/work_mode.h"
#include "console/keyboard.h"
#include "console/screen.h"

namespace console {

namespace {
bool (*recalcHook)() = nullptr;
ContextHelpHook contextHelpHook = nullptr;
// The title of the menu last drawn: the place whose help F10 shows.
PString<80> menuPlace;

// Up arrow, down arrow, left triangle, right triangle (code page 437: 24, 25, 17, 16).
const char ARROW_LABELS[33] = "..  \x18   ..  \x19   ..  \x11-  ..  -\x10  ";

void writeKeyNumber(int k) {
    char num[2] = {' ', char(k == 10 ? '0' : '0' + k)};
    writeText(std::string_view(num, 2), A_NORMAL, 2, barRow(), 8 * (k - 1) + 1);
}
}  // namespace

uint8_t digitKey(uint8_t digit) { return digit == '0' ? uint8_t(K_F10) : uint8_t(K_F1 + (digit - '1')); }

void setRecalcHook(bool (*recalcNeeded)()) { recalcHook = recalcNeeded; }

void drawTitle(std::string_view title) {
    menuPlace = title;
    char mem[5];
    arena::freeMemoryText(mem);
    waitRetrace();
    writeLine(title, A_NORMAL, titleRow());
    writeText(std::string_view(mem, 4), A_NORMAL, 4, titleRow(), 77);
    if (recalcHook && recalcHook()) writeText("RECALC", A_BRIGHT, 6, titleRow(), 70);
    if (learnMode()) writeText("LEARN ", A_BRIGHT, 6, titleRow(), 70);
}

void drawBar(std::string_view bar) {
    int n = int(bar.size()) / 8;
    waitRetrace();
    fill(' ', A_NORMAL, screenCols(), barRow(), 1);
    writeText(bar, A_NORMAL, int(bar.size() > 80 ? 80 : bar.size()), barRow(), 1);
    if (numLockOn() && !learnMode() && !macroRunning()) {
        writeText(std::string_view(ARROW_LABELS, 32), A_REVERSE, 32, barRow(), 49);
        n = 10;
    }
    for (int k = 1; k <= n && k <= 10; ++k) writeKeyNumber(k);
}

void drawMenu(std::string_view bar, std::string_view title) {
    drawTitle(title);
    drawBar(bar);
}

void drawArrowLabels() {
    if (!numLockOn()) return;
    writeText(std::string_view(ARROW_LABELS, 32), A_REVERSE, 32, barRow(), 49);
    for (int k = 7; k <= 10; ++k) writeKeyNumber(k);
}

uint8_t chooseFromMenu(std::string_view bar, std::string_view title) {
    drawMenu(bar, title);
    for (;;) {
        bool wasRunning = macroRunning(), wasLearning = learnMode();
        getKey();
        uint8_t key = lastKey();
        // A redraw request is ignored, unless a macro ended here (it may have left PLEASE WAIT on the
        // bottom rows) or learn mode was switched (the title shows it).
        if (key == K_REFRESH) {
            if (wasRunning != macroRunning() || wasLearning != learnMode()) drawMenu(bar, title);
            continue;
        }
        if (key == K_ESC) return K_ESC;
        // A menu takes no typing: the digit of an item's key number chooses it as its function key does
        // (for F10 and the others a terminal keeps for itself).
        if (key == K_DIGIT) key = digitKey(lastChar());
        // F10 without an item of its own shows the help of this menu.
        if (key == K_F10 && (bar.size() < 8 * 9 + 3 || bar[8 * 9 + 2] == ' ') && showContextHelp()) {
            drawMenu(bar, title);
            continue;
        }
        for (int k = 1; k <= 10 && int(bar.size()) >= 8 * (k - 1) + 3; ++k) {
            if (key == K_F1 + k - 1 && bar[size_t(8 * (k - 1) + 2)] != ' ') return key;
        }
        beep();
    }
}

uint8_t chooseAndRun(std::string_view bar, std::string_view title, MenuOperation op1, MenuOperation op2,
                     MenuOperation op3, void* context) {
    uint8_t key = chooseFromMenu(bar, title);
    // F4 to F10 can be chosen if the bar offers them, but have no operation here: they beep and
    // are still returned.
    MenuOperation op = key == K_F1 ? op1 : key == K_F2 ? op2 : key == K_F3 ? op3 : nullptr;
    if (op) op(context);
    else if (key != K_ESC) beep();
    return key;
}

void beepOperation(void*) { beep(); }

void setContextHelpHook(ContextHelpHook hook) { contextHelpHook = hook; }

bool showContextHelp(std::string_view promptOpening) {
    if (contextHelpHook == nullptr || macroRunning()) return false;
    // The help draws over the whole screen; the place it was called from comes back as it was.
    ScreenCopy copy;
    copyScreen(copy);
    std::string place = menuPlace.str();
    bool shown = contextHelpHook(place, promptOpening);
    // A window resized meanwhile: the help has drawn the screen of the work mode anew, and the caller
    // draws its menu or prompt over it.
    if (!restoreScreen(copy)) shell::redisplayScreen();
    menuPlace = place;
    return shown;
}

void resetMenuPlace() { menuPlace = ""; }

}  // namespace console
