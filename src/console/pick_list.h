// Pick lists of the prompts (CM): file names of one type, the file types, the sort orders, the elements.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/pstring.h"

namespace console {

constexpr int MAX_ITEMS = 512;

// The list of the running prompt, built for its first "F field. Positions count from 1.
struct PickListState {
    PString<8> itemNames[MAX_ITEMS + 1];  // 8 characters, blank-padded
    int itemOrder[MAX_ITEMS + 1] = {};    // display position -> index into itemNames
    int itemCount = -1;                   // -1: the prompt has no list
    int selected = 0;                     // display position of the selection, 0 = none
    int firstShown = 1;                   // first display position on the screen
    bool elementList = false;             // the list holds elements, their names fetched on demand
    bool namedList = false;               // the list holds the names given by setPickNames
    std::vector<std::string> names;       // for "FS lists: the names of a workbook's sheets
    // The file type of the "FU lists, set by the file utilities (3 letters as the user chose them).
    PString<3> utilityFileType;

    void reset() { *this = PickListState{}; }
};

const PickListState& pickList();
// Puts back a list kept with pickList() (a prompt whose help ran another prompt).
void restorePickList(const PickListState& kept);
// The pick list's part of initConsole: no list, no selection, no utility file type.
void resetPickListState();

// The elements of the current dimension for "Fx lists: how many there are, and the name of the one at
// a position from 1. The dimension registry's are installed at start-up; without them an element list is
// empty.
struct ElementHooks {
    int (*elementCount)() = nullptr;
    std::string (*elementName)(int position) = nullptr;
};
void setElementHooks(const ElementHooks& hooks);
const ElementHooks& elementHooks();

void setUtilityFileType(std::string_view type);
// The names the "FS lists offer (a workbook's sheets, in code page 437), in their order.
void setPickNames(std::vector<std::string> names);

// The extension (3 capitals, no ".") of a file-type letter; empty for a letter that names no type.
std::string_view fileTypeForLetter(char letter);

// Builds the list for the subtype of a "F field: 'Q' the file types, 'O' the orders, 'x' the elements,
// 'S' the names of setPickNames, 'U' the files of utilityFileType, any other letter the files of
// fileTypeForLetter. Resets the
// selection to none and firstShown to 1.
void buildPickList(char subtype);
// Fills the list with the regular files of the current directory whose extension is ext (letter case
// ignored): names without extension, at most 8 characters, at most MAX_ITEMS, sorted by name bytewise.
void listDirectory(std::string_view ext);

// The name of the item at a display position as a field takes it: file names and fixed items without
// their padding, element names cut to 40 characters, given names cut to 72.
std::string pickItemName(int position);
// The first display position whose name equals the text under the name comparison; 0 when none does.
int findPickItem(std::string_view text);

// The running prompt has no list (itemCount -1).
void clearPickList();
// No item selected, the list shown from its first item.
void resetPickSelection();
// Selects the item at a display position (0 = none).
void selectPickItem(int position);
// Moves the selection by a key: Right and Left one item, Down and Up one row of 9 (the items shown
// following), Home to the first. False, with nothing changed, for any other key and where the selection
// cannot move (past either end, an empty list).
[[nodiscard]] bool movePickSelection(uint8_t key);

// Clears rows 23 and 24; with show set and a non-empty list, draws up to 18 items around the selection.
void drawPickList(bool show);

}  // namespace console
