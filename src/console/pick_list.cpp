// Pick lists of the prompts (CM).
#include "console/pick_list.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "backend/keys.h"
#include "base/check.h"
#include "base/cp437.h"
#include "base/file_kinds.h"
#include "console/screen.h"

namespace console {

namespace {

// Holds the choices offered in a prompt and shows up to 18 of them, nine to a row. buildPickList
// either stores short names, reached through itemOrder, or only counts the items and leaves their
// names to be fetched when needed. The names, the file type or the hooks a list draws on must
// therefore be set before it is built. Positions run from 1 to itemCount, and selected 0 means no
// item.
PickListState state;
// Kept apart from the state, so resetting or restoring the list leaves the hooks installed.
ElementHooks hooks;

void addItem(std::string_view name) {
    if (state.itemCount >= MAX_ITEMS) return;
    // Counted up before storing, so slot 0 stays unused and positions match indexes. Names beyond
    // MAX_ITEMS are dropped silently.
    ++state.itemCount;
    state.itemNames[state.itemCount] = name;
    // The sort compares 8 bytes of each name, so every stored name gets that length; pickItemName
    // trims the right end again.
    text::setLength(state.itemNames[state.itemCount], 8);
    state.itemOrder[state.itemCount] = state.itemCount;
}

void startList() {
    // The names and the file type are left alone, since buildPickList reads them after this call.
    state.itemCount = 0;
    state.elementList = false;
    state.namedList = false;
    state.selected = 0;
    state.firstShown = 1;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        // Only a to z are folded; other bytes, accented letters among them, must be identical.
        if (x >= 'a' && x <= 'z') x = uint8_t(x - 32);
        if (y >= 'a' && y <= 'z') y = uint8_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The name of an item fetched on demand: an element's, or one of the given names.
std::string listedName(int position) {
    // The range is checked here because setPickNames can shorten the names after the list was
    // counted.
    if (state.namedList)
        return position >= 1 && size_t(position) <= state.names.size() ? state.names[size_t(position - 1)]
                                                                       : std::string();
    return hooks.elementName ? hooks.elementName(position) : std::string();
}

}  // namespace

const PickListState& pickList() { return state; }
void restorePickList(const PickListState& kept) { state = kept; }
void resetPickListState() { state.reset(); }

void setElementHooks(const ElementHooks& h) { hooks = h; }
const ElementHooks& elementHooks() { return hooks; }

void setUtilityFileType(std::string_view type) { state.utilityFileType = type; }

void setPickNames(std::vector<std::string> names) { state.names = std::move(names); }

// Tells a cleared list from one that was built and came out empty, which has 0. Both count as
// having no items.
void clearPickList() { state.itemCount = -1; }

void resetPickSelection() {
    state.selected = 0;
    state.firstShown = 1;
}

void selectPickItem(int position) {
    PLEXO_ASSERT(position >= 0 && position <= (state.itemCount < 0 ? 0 : state.itemCount));
    state.selected = position;
}

bool movePickSelection(uint8_t key) {
    int& selected = state.selected;
    int& firstShown = state.firstShown;
    const int itemCount = state.itemCount;
    switch (key) {
        case K_RIGHT:
            // From selected 0 this goes to the first item; Left, in contrast, never goes back to
            // 0.
            if (selected >= itemCount) return false;
            ++selected;
            return true;
        case K_LEFT:
            if (selected <= 1) return false;
            --selected;
            return true;
        case K_DOWN:
            if (itemCount <= 0) return false;
            selected += 9;
            if (selected > itemCount) selected = itemCount;
            // One step of nine is enough: with firstShown 1, Down from 15 selects 24 and the
            // window becomes 10 to 27. Left, Right and Home leave firstShown to drawPickList.
            if (selected >= firstShown + 18) firstShown += 9;
            return true;
        case K_UP:
            if (itemCount <= 0) return false;
            selected -= 9;
            if (selected < 1) selected = 1;
            if (firstShown > selected) firstShown -= 9;
            // The step can overshoot when firstShown is not on a multiple of nine: from firstShown
            // 5 and selected 6, Up selects 1 and firstShown would be -4.
            if (firstShown < 1) firstShown = 1;
            return true;
        case K_HOME:
            if (itemCount <= 0) return false;
            selected = 1;
            return true;
        default:
            return false;
    }
}

std::string_view fileTypeForLetter(char letter) {
    const file_kinds::FileKind* kind = file_kinds::byLetter(letter);
    return kind != nullptr ? kind->type : std::string_view();
}

void listDirectory(std::string_view ext) {
    namespace fs = std::filesystem;
    // Errors are collected instead of thrown: a directory that cannot be read gives no names, and
    // a failure midway keeps those already found.
    std::error_code ec;
    fs::directory_iterator it(fs::current_path(ec), ec), end;
    while (!ec && it != end && state.itemCount < MAX_ITEMS) {
        // Separate from ec, so an entry whose type cannot be read is skipped without ending the
        // loop.
        std::error_code fileEc;
        if (it->is_regular_file(fileEc)) {
            // Names are kept in UTF-8 and shown in code page 437; one that has no such form cannot be
            // typed here either, and is not offered.
            std::string name;
            bool typeable = text::utf8ToCp437(it->path().filename().string(), name);
            size_t dot = typeable ? name.rfind('.') : std::string::npos;
            // A longer name is skipped, not cut, because the cut form would not name the file. The
            // last dot counts: "A.B.TXT" has its dot at 3 and is listed as "A.B"; ".TXT" has it at
            // 0 and is left out.
            if (dot != std::string::npos && dot >= 1 && dot <= 8 &&
                sameLetters(std::string_view(name).substr(dot + 1), ext)) {
                addItem(std::string_view(name).substr(0, dot));
            }
        }
        it.increment(ec);
    }
    // Stable: equal names keep the order in which the directory gave them.
    std::stable_sort(state.itemOrder + 1, state.itemOrder + 1 + state.itemCount, [](int a, int b) {
        // Only itemOrder is rearranged: "B" in slot 1 and "A" in slot 2 give the order 2, 1. Names
        // must be looked up through it.
        return std::memcmp(state.itemNames[a].data(), state.itemNames[b].data(), 8) < 0;
    });
}

void buildPickList(char subtype) {
    startList();
    // Only the directory lists are sorted; the others keep the order in which they are given.
    switch (subtype) {
        case 'Q':
            for (const file_kinds::FileKind* k : file_kinds::PROMPT_KINDS) addItem(k->type);
            break;
        case 'O':
            addItem("A");
            addItem("D");
            break;
        case 'x': {
            state.elementList = true;
            int n = hooks.elementCount ? hooks.elementCount() : 0;
            // A negative count would read as a cleared list. MAX_ITEMS does not apply, as no
            // element names are stored.
            state.itemCount = n < 0 ? 0 : n;
            break;
        }
        case 'S':
            state.namedList = true;
            state.itemCount = int(std::min<size_t>(state.names.size(), MAX_ITEMS));
            break;
        case 'U':
            listDirectory(state.utilityFileType.view());
            break;
        default:
            listDirectory(fileTypeForLetter(subtype));
            break;
    }
}

std::string pickItemName(int position) {
    if (position < 1 || position > state.itemCount) return {};
    if (state.elementList || state.namedList) {
        std::string name = listedName(position);
        // The limit for the name handed back; the list itself draws only 8 characters of it.
        size_t most = state.namedList ? 72 : 40;
        if (name.size() > most) name.resize(most);
        return name;
    }
    return std::string(text::trimRightView(state.itemNames[state.itemOrder[position]].view()));
}

int findPickItem(std::string_view text) {
    // The first match wins, and 0 for none is also a valid argument of selectPickItem.
    for (int p = 1; p <= state.itemCount; ++p) {
        if (text::sameName(pickItemName(p), text)) return p;
    }
    return 0;
}

void drawPickList(bool show) {
    videoOff();
    fill(' ', A_NORMAL, screenCols(), cellLineRow(), 1);
    fill(' ', A_NORMAL, screenCols(), titleRow(), 1);
    if (show && state.itemCount > 0) {
        // Moves the window by the least that shows the selection: selected 25 with firstShown 1
        // gives 8, so items 8 to 25 appear.
        if (state.selected > state.firstShown + 17) state.firstShown = state.selected - 17;
        if (state.firstShown > state.selected) state.firstShown = state.selected;
        // With nothing selected the line above has set firstShown to 0.
        if (state.firstShown < 1) state.firstShown = 1;
        for (int i = 0; i < 18 && state.firstShown + i <= state.itemCount; ++i) {
            int p = state.firstShown + i;
            std::string name;
            if (state.elementList || state.namedList) {
                name = listedName(p);
                name.resize(8, ' ');
            } else {
                name = std::string(state.itemNames[state.itemOrder[p]].view());
            }
            int row = i < 9 ? cellLineRow() : titleRow();
            // Each item takes 8 columns and a gap: i = 8 starts at column 73 and ends at 80, and i
            // = 9 starts the second row at column 1.
            int col = 9 * (i < 9 ? i : i - 9) + 1;
            writeText(name, p == state.selected ? A_REVERSE : A_NORMAL, 8, row, col);
        }
    }
    videoOn();
}

}  // namespace console
