// Help viewer (HE): pages of the help text on the full screen, found through the help index, with links
// between them, a stack of the pages the user came through, and paging through the index in order.
//
// Files: the index "ndex.hlp" is a sequence of 8-byte records (block and position as 16-bit little-endian
// words, then the key as a length byte and three characters, unused ones 0); the record keyed "999" ends
// it. The text "text.hlp" is read in 512-byte blocks; an entry's page starts at byte
// (block - 1) * 512 + position - 1 and runs for 24 lines of at most 80 characters ended by CR LF, or up
// to a line whose first character is 1F. A 1A ends the text; bytes past the end of the file read as 1A.
//
// Besides the entries of the index, a level may show a search: the pages whose text holds a word, one
// link a line, 23 to a page of results.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/pstring.h"
#include "files/file_rec.h"

namespace help {

inline constexpr int MAX_ENTRIES = 249;  // a longer index is used up to its 249th entry
inline constexpr int MAX_LEVELS = 8;     // following a link at the deepest level beeps
inline constexpr int PAGE_LINES = 24;
inline constexpr int LINE_WIDTH = 80;
inline constexpr int BLOCK_SIZE = 512;
inline constexpr int INDEX_RECORD_SIZE = 8;
inline constexpr uint8_t PAGE_END = 0x1F;
inline constexpr uint8_t TEXT_END = 0x1A;
inline constexpr uint8_t SHOWN_BLANK = 0x14;

struct IndexEntry {
    uint16_t block = 0;
    uint16_t position = 0;
    PString<3> key;
};

struct Level {
    int entry = 1;      // 1-based entry number; 0: a page of search results
    int highlight = 1;  // 1..PAGE_LINES
    PString<72> word;   // a search: the word searched for
    int first = 0;      // a search: the results from this one (0-based) are shown
};

struct HelpState {
    IndexEntry entries[MAX_ENTRIES];
    int entryCount = 0;
    Level levels[MAX_LEVELS];
    int level = 0;  // 1-based current level; 0 while help is not shown
    files::FileRec text;
    bool textOpen = false;
    uint8_t buffer[BLOCK_SIZE] = {};
    int bufPos = 0;
    char page[PAGE_LINES][LINE_WIDTH] = {};

    void reset();
};

const HelpState& state();
void resetHelp();

// The directories of the help files installed with the program, tried in turn after the file layer's
// search order. The program entry sets them once; a reset keeps them.
void setInstalledDirectories(std::vector<std::string> dirs);

// The help command: reads the index, opens the text, shows entry 1 and runs the viewer until the user
// leaves it; afterwards the screen of the work mode is redrawn. When a file is found nowhere the file
// layer says so and help ends without showing anything.
void showHelp();

// Context help: the viewer as showHelp, started at the page of a place instead of entry 1. The place is
// the title of the menu on the screen and, while a prompt waits, the prompt's opening words (the text
// before its first field). False, with nothing shown, while help itself is on the screen.
bool showHelpAt(std::string_view menuTitle, std::string_view promptOpening);

// The page the place leads to, by the rules of showHelpAt:
//  1. a prompt quoted on the page of its menu (a text between double quotes and the prompt's opening
//     words begin alike, letter case and runs of blanks aside): that page;
//  2. a prompt quoted on another page: the first such page in index order;
//  3. the page of the menu: the title of a menu and of a page are cut into phrases at ",", ";", ":",
//     "(", ")", "--" and " / "; the page whose title holds the menu's first phrase and most of its
//     others (of those, the one with the fewest phrases), else the first page whose title holds the
//     first phrase anywhere;
//  4. entry 1.
// The key of that page; empty when the help files cannot be read (nothing is shown either way).
std::string pageForPlace(std::string_view menuTitle, std::string_view promptOpening);

// The keys of the pages whose text holds the word, letter case aside, in index order.
std::vector<std::string> pagesHolding(std::string_view word);

}  // namespace help
