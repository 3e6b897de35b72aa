// Pick lists of the prompts (CM).
#include "console/pick_list.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "console/screen.h"

namespace console {

PString<8> itemNames[MAX_ITEMS + 1];
int itemOrder[MAX_ITEMS + 1];
int itemCount = -1;
int selected = 0;
int firstShown = 1;
PString<3> utilityFileType;
int (*elementCount)() = nullptr;
std::string (*elementName)(int position) = nullptr;

namespace {

// Whether the list holds elements (names fetched on demand) rather than names of its own.
bool elementList = false;

const char* const FILE_TYPES[] = {"WRK", "TAB", "TXT", "CMA", "DBF", "DIF", "PRC", "GRC", "DIX", "DIW", "WKS"};

void addItem(std::string_view name) {
    if (itemCount >= MAX_ITEMS) return;
    ++itemCount;
    itemNames[itemCount] = name;
    text::setLength(itemNames[itemCount], 8);
    itemOrder[itemCount] = itemCount;
}

void startList() {
    itemCount = 0;
    elementList = false;
    selected = 0;
    firstShown = 1;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = uint8_t(x - 32);
        if (y >= 'a' && y <= 'z') y = uint8_t(y - 32);
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string_view fileTypeForLetter(char letter) {
    switch (letter) {
        case 'W': return "WRK";
        case 'D': return "TAB";
        case 'T': return "TXT";
        case 'C': return "CMA";
        case 'B': return "DBF";
        case 'd': return "DIF";
        case 'P': return "PRC";
        case 'G': return "GRC";
        case 'I': return "DIX";
        case 'i': return "DIW";
        case 'w': return "WKS";
        default: return {};
    }
}

void listDirectory(std::string_view ext) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::directory_iterator it(fs::current_path(ec), ec), end;
    while (!ec && it != end && itemCount < MAX_ITEMS) {
        std::error_code fileEc;
        if (it->is_regular_file(fileEc)) {
            std::string name = it->path().filename().string();
            size_t dot = name.rfind('.');
            if (dot != std::string::npos && dot >= 1 && dot <= 8 &&
                sameLetters(std::string_view(name).substr(dot + 1), ext)) {
                addItem(std::string_view(name).substr(0, dot));
            }
        }
        it.increment(ec);
    }
    // Stable: equal names keep the order in which the directory gave them.
    std::stable_sort(itemOrder + 1, itemOrder + 1 + itemCount, [](int a, int b) {
        return std::memcmp(itemNames[a].data(), itemNames[b].data(), 8) < 0;
    });
}

void buildPickList(char subtype) {
    startList();
    switch (subtype) {
        case 'Q':
            for (const char* t : FILE_TYPES) addItem(t);
            break;
        case 'O':
            addItem("A");
            addItem("D");
            break;
        case 'x': {
            elementList = true;
            int n = elementCount ? elementCount() : 0;
            itemCount = n < 0 ? 0 : n;
            break;
        }
        case 'U':
            listDirectory(utilityFileType.view());
            break;
        default:
            listDirectory(fileTypeForLetter(subtype));
            break;
    }
}

std::string pickItemName(int position) {
    if (position < 1 || position > itemCount) return {};
    if (elementList) {
        std::string name = elementName ? elementName(position) : std::string();
        if (name.size() > 40) name.resize(40);
        return name;
    }
    return std::string(text::trimRightView(itemNames[itemOrder[position]].view()));
}

int findPickItem(std::string_view text) {
    for (int p = 1; p <= itemCount; ++p) {
        if (text::sameName(pickItemName(p), text)) return p;
    }
    return 0;
}

void drawPickList(bool show) {
    videoOff();
    fill(' ', A_NORMAL, COLS, 23, 1);
    fill(' ', A_NORMAL, COLS, 24, 1);
    if (show && itemCount > 0) {
        if (selected > firstShown + 17) firstShown = selected - 17;
        if (firstShown > selected) firstShown = selected;
        if (firstShown < 1) firstShown = 1;
        for (int i = 0; i < 18 && firstShown + i <= itemCount; ++i) {
            int p = firstShown + i;
            std::string name;
            if (elementList) {
                name = elementName ? elementName(p) : std::string();
                name.resize(8, ' ');
            } else {
                name = std::string(itemNames[itemOrder[p]].view());
            }
            int row = i < 9 ? 23 : 24;
            int col = 9 * (i < 9 ? i : i - 9) + 1;
            writeText(name, p == selected ? A_REVERSE : A_NORMAL, 8, row, col);
        }
    }
    videoOn();
}

}  // namespace console
