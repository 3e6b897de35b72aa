// Sort (SO): the SORT FUNCTIONS menu and the stable reordering of the lines of a worksheet block by up to
// four key cols.
#pragma once

namespace sort {

constexpr int MAX_KEYS = 4;

// Kept from one use of the command to the next; all zero at start-up.
struct Settings {
    // The block to sort; a last line below 1 means none has been given.
    int firstLine = 0;
    int firstCol = 0;
    int lastLine = 0;
    int lastCol = 0;
    // Worksheet cols of the keys, which need not lie in the block; 0 = unused, and the first unused key
    // ends the list.
    int keyCol[MAX_KEYS] = {0, 0, 0, 0};
    bool ascending[MAX_KEYS] = {false, false, false, false};
};
extern Settings settings;

// The order of lines x and y under the keys: negative when x comes first, positive when y does, 0 when
// they are equal under every key. A text (an empty cell counts as the empty text) comes before a number
// in ascending order and after it in descending order.
int compareLines(const Settings& s, int x, int y);

// Sorts the lines of the block of s (clipped to the worksheet) by its keys, keeping the order of equal
// lines. Only the block's cols are rearranged; cells move whole, so a formula keeps its references as they
// are. False, with nothing changed, without a block or a first key, or when the arena has no room for
// the work space (the arena then reports the low memory).
bool sortBlock(const Settings& s);

// The items of the SORT FUNCTIONS menu.
void blockCommand();  // "sort block" prompt, showing the current block first
void keysCommand();   // "key column/order" prompt
void doitCommand();   // "perform sort" question, then the sort and a redraw
// The SORT FUNCTIONS menu: one item, then back.
void sortMenu();

}  // namespace sort
