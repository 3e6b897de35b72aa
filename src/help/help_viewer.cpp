// Help viewer (HE): the index, the page builder over the 512-byte blocks of the text, and the key loop.
#include "help/help_viewer.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "base/check.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "files/file_system.h"

namespace help {

namespace {

const char* const INDEX_NAME = "ndex";
const char* const TEXT_NAME = "text";
const char* const END_KEY = "999";

HelpState help;
// Where the program was installed: set once by the program entry, kept by a reset.
std::vector<std::string> installedDirs;

// Opens a help file through the search order, then where the program installed it. Only when it is
// nowhere does the file layer report it (as the search order's own "file not found").
bool openHelpFile(files::FileRec& rec, const char* name) {
    const std::string_view ext = file_kinds::HELP.ext;
    if (files::openRead(rec, name, ext, false)) return true;
    for (const std::string& dir : installedDirs) {
        if (dir.empty()) continue;
        std::string path = dir.back() == '/' ? dir + name : dir + "/" + name;
        // Only where the file is: opening in a directory that is not there would say "path not found".
        std::string found;
        if (!files::findFile(path + std::string(ext), found)) continue;
        if (files::openRead(rec, path, ext, false)) return true;
    }
    return bool(files::openRead(rec, name, ext, true));  // fails again, now with the message
}

// Reads the index up to its "999" record, the end of the file (a missing end record) or the 249th entry.
bool readIndex() {
    files::FileRec rec;
    if (!openHelpFile(rec, INDEX_NAME)) return false;
    help.entryCount = 0;
    while (help.entryCount < MAX_ENTRIES) {
        uint8_t record[INDEX_RECORD_SIZE];
        if (!files::readBytes(rec, record, INDEX_RECORD_SIZE)) break;  // the end, or a cut last record
        IndexEntry e;
        e.block = uint16_t(record[0] | (record[1] << 8));
        e.position = uint16_t(record[2] | (record[3] << 8));
        int len = record[4] > 3 ? 3 : record[4];
        e.key = std::string_view(reinterpret_cast<const char*>(record + 5), size_t(len));
        if (e.key == END_KEY) break;
        help.entries[help.entryCount++] = e;
    }
    files::closeRead(rec);
    return true;
}

// The next 512 bytes of the text into the buffer; what the file does not hold reads as the text's end.
void readBlock() {
    int n = 0;
    while (n < BLOCK_SIZE) {
        uint8_t b = 0;
        if (!files::readBytes(help.text, &b, 1)) break;
        help.buffer[n++] = b;
    }
    std::memset(help.buffer + n, TEXT_END, size_t(BLOCK_SIZE - n));
    help.bufPos = 0;
}

uint8_t current() { return help.buffer[help.bufPos]; }

void advance() {
    if (++help.bufPos == BLOCK_SIZE) readBlock();
}

// Builds the 24 lines of an entry's page.
void loadPage(int entry) {
    PLEXO_ASSERT(entry >= 1 && entry <= help.entryCount);
    const IndexEntry& e = help.entries[entry - 1];
    std::memset(help.page, ' ', sizeof help.page);
    long offset = (long(e.block) - 1) * BLOCK_SIZE + long(e.position) - 1;
    if (offset < 0 || !files::seekRead(help.text, offset)) {
        // An entry that names no place in the file shows a blank page.
        std::memset(help.buffer, TEXT_END, sizeof help.buffer);
        help.bufPos = 0;
    } else {
        // The end of the file met on an earlier page marks the record failed; each page reads afresh.
        help.text.failed = false;
        readBlock();
    }
    int lineNo = 0;
    while (lineNo < PAGE_LINES) {
        char line[LINE_WIDTH];
        std::memset(line, ' ', sizeof line);
        if (current() != TEXT_END) {
            int n = 0;
            while (n < LINE_WIDTH && current() != '\r' && current() != TEXT_END) {
                line[n++] = char(current());
                advance();
            }
            // The carriage return and line feed, or the two characters after the 80th. The text's end
            // is never stepped over: the lines after it stay blank.
            for (int skip = 0; skip < 2 && current() != TEXT_END; ++skip) advance();
            for (char& c : line)
                if (uint8_t(c) == SHOWN_BLANK) c = ' ';
            if (uint8_t(line[0]) == PAGE_END) break;
        }
        std::memcpy(help.page[lineNo++], line, LINE_WIDTH);
    }
}

Level& top() { return help.levels[help.level - 1]; }

// The page's first line is on row 2 below an empty row 1; a screen of 24 rows shows it from row 1.
int pageTopRow() { return console::screenRows() > PAGE_LINES ? 2 : 1; }

void drawPage() {
    console::videoOff();
    console::clearScreen();
    int first = pageTopRow();
    for (int i = 0; i < PAGE_LINES; ++i) {
        int attr = i + 1 == top().highlight ? console::A_REVERSE : console::A_NORMAL;
        console::writeText(std::string_view(help.page[i], LINE_WIDTH), attr, i + first, 1);
    }
    console::setCursor(top().highlight + first - 1, 1);
    console::videoOn();
}

// A new size of the screen while help is shown: the page again, on the whole screen.
bool redrawAfterResize() {
    drawPage();
    return true;
}

void showLevel() {
    loadPage(top().entry);
    drawPage();
}

// The entry whose key the first "<" of the highlighted line names; 0 when there is none.
int linkedEntry() {
    std::string_view line(help.page[top().highlight - 1], LINE_WIDTH);
    size_t lt = line.find('<');
    if (lt == std::string_view::npos || lt + 3 >= line.size()) return 0;
    std::string_view key = line.substr(lt + 1, 3);
    for (int i = 0; i < help.entryCount; ++i)
        if (help.entries[i].key == key) return i + 1;
    return 0;
}

// One key of the viewer; false when the user left help.
bool viewerKey(uint8_t key) {
    switch (key) {
        case console::K_ENTER: {
            int entry = linkedEntry();
            if (entry == 0 || help.level == MAX_LEVELS) {
                console::beep();
                return true;
            }
            help.levels[help.level++] = Level{entry, 1};
            showLevel();
            return true;
        }
        case console::K_ESC:
            if (help.level == 1) return false;
            --help.level;
            showLevel();
            return true;
        case console::K_UP:
        case console::K_DOWN: {
            int to = top().highlight + (key == console::K_UP ? -1 : 1);
            if (to < 1 || to > PAGE_LINES) {
                console::beep();
                return true;
            }
            top().highlight = to;
            drawPage();
            return true;
        }
        case console::K_HOME:
            help.level = 1;
            top() = Level{1, 1};
            showLevel();
            return true;
        case console::K_PGUP:
        case console::K_PGDN: {
            int to = top().entry + (key == console::K_PGUP ? -1 : 1);
            if (to < 1 || to > help.entryCount) {
                console::beep();
                return true;
            }
            top() = Level{to, 1};
            showLevel();
            return true;
        }
        case console::K_REFRESH:
            drawPage();
            return true;
        default:
            return true;  // other keys are ignored
    }
}

}  // namespace

void HelpState::reset() {
    if (textOpen) files::closeRead(text);
    *this = HelpState{};
}

const HelpState& state() { return help; }
void resetHelp() { help.reset(); }

void setInstalledDirectories(std::vector<std::string> dirs) { installedDirs = std::move(dirs); }

void showHelp() {
    help.reset();
    if (!readIndex() || !openHelpFile(help.text, TEXT_NAME)) return;
    help.textOpen = true;
    // An index without entries has no first page to show.
    if (help.entryCount > 0) {
        help.level = 1;
        top() = Level{1, 1};
        showLevel();
        console::ResizeHandler before = console::setResizeHandler(redrawAfterResize);
        for (;;) {
            console::getKey();
            if (!viewerKey(console::lastKey())) break;
        }
        console::setResizeHandler(before);
    }
    files::closeRead(help.text);
    help.textOpen = false;
    help.level = 0;
    shell::redisplayScreen();
}

}  // namespace help
