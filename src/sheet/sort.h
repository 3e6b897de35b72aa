// Sort (SO): the stable reordering of the lines of a worksheet block by up to four key cols, and the
// settings the SORT FUNCTIONS menu keeps from one use to the next (its prompts are in sort_commands.h).
#pragma once

namespace sort {

constexpr int MAX_KEYS = 4;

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

// The settings of the menu; all zero at start-up.
const Settings& settings();
void setBlock(int firstLine, int firstCol, int lastLine, int lastCol);
void setKey(int k, int col, bool ascending);
// The settings back to all zero.
void resetSort();

// The order of lines x and y under the keys: negative when x comes first, positive when y does, 0 when
// they are equal under every key. A text (an empty cell counts as the empty text) comes before a number
// in ascending order and after it in descending order.
int compareLines(const Settings& s, int x, int y);

enum class SortOutcome {
    SORTED,
    NOTHING_TO_SORT,  // no block, no first key, or a block outside the worksheet
    NO_WORK_SPACE,    // the arena had no room for the work space, and has said so
    NO_ROOM,          // the cell store had no room for the reordered cells (a beep)
};
struct [[nodiscard]] SortResult {
    SortOutcome outcome = SortOutcome::SORTED;
    explicit operator bool() const { return outcome == SortOutcome::SORTED; }
};

// Sorts the lines of the block of s (clipped to the worksheet) by its keys, keeping the order of equal
// lines. Only the block's cols are rearranged; cells move whole, so a formula keeps its references as they
// are. Anything but SORTED leaves the worksheet as it was.
SortResult sortBlock(const Settings& s);

}  // namespace sort
