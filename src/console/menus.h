// Function-key menus (CM): title line, menu bar, arrow labels, choosing an item.
#pragma once
#include <cstdint>
#include <string_view>

namespace console {

// Whether the worksheet waits for a recalculation (RECALC on the title line). The worksheet installs it at
// start-up; without it the title line shows no RECALC.
void setRecalcHook(bool (*recalcNeeded)());

// The title on row 24 with free memory at its right and RECALC or LEARN before that.
void drawTitle(std::string_view title);
void drawBar(std::string_view bar);
void drawMenu(std::string_view bar, std::string_view title);
void drawArrowLabels();
// Returns the key code of the chosen item (K_F1..K_F10) or K_ESC. The digit of an item's key number
// ("1" ... "9", "0" for F10) chooses it too.
uint8_t chooseFromMenu(std::string_view bar, std::string_view title);

// The function key a key number's digit stands for: "1" K_F1 ... "9" K_F9, "0" K_F10.
uint8_t digitKey(uint8_t digit);

using MenuOperation = void (*)(void* context);
// chooseFromMenu, then F1, F2 or F3 runs its operation once. Returns the key chosen.
uint8_t chooseAndRun(std::string_view bar, std::string_view title, MenuOperation op1, MenuOperation op2,
                     MenuOperation op3, void* context = nullptr);

// An operation that only beeps: an item with nothing to do in the current context.
void beepOperation(void*);

// ---- Context help: F10 where it chooses nothing opens the help page of the place.

// Shows the help of a place: the title of the menu last drawn and, in a prompt, the prompt's opening
// words. False when it showed nothing. The shell installs the help viewer here.
using ContextHelpHook = bool (*)(std::string_view menuTitle, std::string_view promptOpening);
void setContextHelpHook(ContextHelpHook hook);
// The help of the place on the screen: the menu last drawn (drawMenu), in a prompt with its opening
// words; afterwards the screen is put back as it was. False, with nothing done, while a macro runs or
// without a hook: the key then does what it did before.
bool showContextHelp(std::string_view promptOpening = {});
// Forgets the menu last drawn (a fresh console).
void resetMenuPlace();

}  // namespace console
