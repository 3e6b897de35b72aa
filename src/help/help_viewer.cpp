// Help viewer (HE): the index, the page builder over the 512-byte blocks of the text, and the key loop.
#include "help/help_viewer.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/check.h"
#include "base/file_kinds.h"
#include "base/work_mode.h"
#include "console/keyboard.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "files/file_system.h"

namespace help {

namespace {

const char* const INDEX_NAME = "ndex";
const char* const TEXT_NAME = "text";
const char* const END_KEY = "999";
// The key that asks for a word to search the pages for, the prompt that asks and the message when no
// page holds it.
constexpr uint8_t SEARCH_KEY = '/';
const char* const SEARCH_PROMPT = "search help for: \"s ";
const char* const NOT_FOUND = "no help page holds: ";
// Result links a page of search results holds, below its title line.
constexpr int RESULTS_PER_PAGE = PAGE_LINES - 1;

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

// An index entry shown with its first line highlighted.
Level entryLevel(int entry) {
    Level l;
    l.entry = entry;
    return l;
}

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

std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u) c = char(std::toupper(uint8_t(c)));
    return u;
}

// A text without the blanks at its ends, every run of blanks inside it one blank.
std::string squeezed(std::string_view s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string_view pageLine(int i) { return std::string_view(help.page[i], LINE_WIDTH); }

// The text of an entry's page: its title line, and all its lines as one text with one blank between
// them (so that a quotation may run over a line end), both in capitals.
struct PageText {
    std::string title;
    std::vector<std::string> quotes;  // the texts between double quotes
};
PageText pageText(int entry) {
    loadPage(entry);
    PageText t;
    t.title = upper(squeezed(pageLine(0)));
    std::string all;
    for (int i = 0; i < PAGE_LINES; ++i) {
        std::string line = squeezed(pageLine(i));
        if (line.empty()) continue;
        if (!all.empty()) all.push_back(' ');
        all += line;
    }
    all = upper(all);
    for (size_t at = all.find('"'); at != std::string::npos; at = all.find('"', at + 1)) {
        size_t end = all.find('"', at + 1);
        if (end == std::string::npos) break;
        t.quotes.push_back(squeezed(all.substr(at + 1, end - at - 1)));
        at = end;
    }
    return t;
}

// A prompt is quoted on a page when a quotation of the page and the prompt's opening words begin alike:
// one is the start of the other, up to the end of a word. Quotations of a few letters ("n", "@") say
// nothing of prompts.
bool quotesPrompt(const PageText& page, const std::string& opening) {
    for (const std::string& q : page.quotes) {
        if (q.size() < 4) continue;
        const std::string& longer = q.size() < opening.size() ? opening : q;
        size_t n = q.size() < opening.size() ? q.size() : opening.size();
        // The shorter ends where a word of the longer ends: "proc" does not begin "process".
        if (q.compare(0, n, opening, 0, n) == 0 && (n == longer.size() || !std::isalnum(uint8_t(longer[n]))))
            return true;
    }
    return false;
}

// A title cut into its phrases (see pageForPlace), in capitals.
std::vector<std::string> phrases(std::string_view title) {
    std::string t = upper(title);
    for (const char* cut : {"--", " / "}) {
        for (size_t at = t.find(cut); at != std::string::npos; at = t.find(cut, at))
            t.replace(at, std::strlen(cut), ",");
    }
    std::vector<std::string> out;
    std::string phrase;
    for (size_t i = 0; i <= t.size(); ++i) {
        if (i == t.size() || std::strchr(",;:()", t[i]) != nullptr) {
            std::string p = squeezed(phrase);
            if (!p.empty()) out.push_back(p);
            phrase.clear();
        } else {
            phrase.push_back(t[i]);
        }
    }
    return out;
}

// The entry of a menu's page; 0 when no page title holds the menu's first phrase.
int entryOfMenu(std::string_view menuTitle, const std::vector<PageText>& pages) {
    std::vector<std::string> place = phrases(menuTitle);
    if (place.empty()) return 0;
    // The most of the menu's phrases; among as many, the title with the fewest phrases of its own (the
    // page of LOAD before a page of LOAD, REPLACE OR ADD, WRITE); then the first.
    int best = 0, bestScore = 0;
    size_t bestLength = 0;
    for (size_t e = 0; e < pages.size(); ++e) {
        std::vector<std::string> title = phrases(pages[e].title);
        auto holds = [&](const std::string& p) {
            return std::find(title.begin(), title.end(), p) != title.end();
        };
        if (!holds(place[0])) continue;
        int score = int(std::count_if(place.begin(), place.end(), holds));
        if (score > bestScore || (score == bestScore && title.size() < bestLength)) {
            best = int(e) + 1;
            bestScore = score;
            bestLength = title.size();
        }
    }
    if (best != 0) return best;
    for (size_t e = 0; e < pages.size(); ++e)
        if (pages[e].title.find(place[0]) != std::string::npos) return int(e) + 1;
    return 0;
}

// The entry the place leads to (the rules of pageForPlace); the files are open.
int entryOfPlace(std::string_view menuTitle, std::string_view promptOpening) {
    std::vector<PageText> pages;
    for (int e = 1; e <= help.entryCount; ++e) pages.push_back(pageText(e));
    int menuEntry = entryOfMenu(menuTitle, pages);
    std::string opening = upper(squeezed(promptOpening));
    if (!opening.empty()) {
        auto quotes = [&](int e) { return quotesPrompt(pages[size_t(e - 1)], opening); };
        if (menuEntry != 0 && quotes(menuEntry)) return menuEntry;
        for (int e = 1; e <= help.entryCount; ++e)
            if (quotes(e)) return e;
    }
    return menuEntry != 0 ? menuEntry : 1;
}

// The entries whose page holds the word, letter case aside; the files are open.
std::vector<int> entriesHolding(std::string_view word) {
    std::vector<int> found;
    std::string w = upper(word);
    if (w.empty()) return found;
    for (int e = 1; e <= help.entryCount; ++e) {
        loadPage(e);
        for (int i = 0; i < PAGE_LINES; ++i) {
            if (upper(pageLine(i)).find(w) != std::string::npos) {
                found.push_back(e);
                break;
            }
        }
    }
    return found;
}

// A page of search results: a title line with the word and which results it shows, then one link a
// line, each the title of its page followed by dots and the page's key, as the lines of an index page.
void buildSearchPage(const Level& l) {
    std::vector<int> found = entriesHolding(l.word.view());
    std::vector<std::pair<std::string, std::string>> links;  // title, key
    for (size_t i = size_t(l.first); i < found.size() && links.size() < size_t(RESULTS_PER_PAGE); ++i) {
        loadPage(found[i]);
        std::string title = squeezed(pageLine(0));
        std::replace(title.begin(), title.end(), '<', ' ');  // a "<" would be taken for the link
        if (title.size() > 70) title.resize(70);
        links.emplace_back(title, help.entries[found[i] - 1].key.str());
    }
    std::memset(help.page, ' ', sizeof help.page);
    std::string head = "PAGES THAT HOLD \"" + l.word.str() + "\"";
    std::string count = std::to_string(l.first + 1) + "-" + std::to_string(l.first + int(links.size())) +
                        " of " + std::to_string(found.size());
    if (head.size() + 1 + count.size() > size_t(LINE_WIDTH)) head.resize(LINE_WIDTH - 1 - count.size());
    std::memcpy(help.page[0], head.data(), head.size());
    std::memcpy(help.page[0] + LINE_WIDTH - count.size(), count.data(), count.size());
    for (size_t i = 0; i < links.size(); ++i) {
        std::string line = "  " + links[i].first + " ";
        while (line.size() < 74) line.push_back('.');
        line += " <" + links[i].second;
        std::memcpy(help.page[i + 1], line.data(), line.size());
    }
}

void showLevel() {
    if (top().entry == 0) buildSearchPage(top());
    else loadPage(top().entry);
    drawPage();
}

// Asks for a word and, when pages hold it, shows them on a new level with the first one highlighted.
void search() {
    console::PromptFields fields;
    bool answered = console::runPrompt(SEARCH_PROMPT, fields);
    std::string word = squeezed(fields.text[1].view());
    if (!answered || word.empty()) {
        drawPage();
        return;
    }
    if (help.level == MAX_LEVELS) {
        drawPage();
        console::beep();
        return;
    }
    if (entriesHolding(word).empty()) {
        showLevel();  // the search read the other pages into the page buffer
        console::showMessage(NOT_FOUND + word);
        drawPage();
        return;
    }
    Level l;
    l.entry = 0;
    l.highlight = 2;
    l.word = word;
    help.levels[help.level++] = l;
    showLevel();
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
            help.levels[help.level++] = entryLevel(entry);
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
            top() = entryLevel(1);
            showLevel();
            return true;
        case console::K_PGUP:
        case console::K_PGDN: {
            if (top().entry == 0) {
                // A page of search results pages through the results.
                int to = top().first + (key == console::K_PGUP ? -RESULTS_PER_PAGE : RESULTS_PER_PAGE);
                if (to < 0 || to >= int(entriesHolding(top().word.view()).size())) {
                    showLevel();  // the count read every page
                    console::beep();
                    return true;
                }
                top().first = to;
                top().highlight = 2;
                showLevel();
                return true;
            }
            int to = top().entry + (key == console::K_PGUP ? -1 : 1);
            if (to < 1 || to > help.entryCount) {
                console::beep();
                return true;
            }
            top() = entryLevel(to);
            showLevel();
            return true;
        }
        case console::K_REFRESH:
            drawPage();
            return true;
        case console::K_CHAR:
            if (console::lastChar() == SEARCH_KEY) search();
            return true;
        default:
            return true;  // other keys are ignored
    }
}

bool openFiles() {
    help.reset();
    if (!readIndex() || !openHelpFile(help.text, TEXT_NAME)) return false;
    help.textOpen = true;
    return true;
}

void closeFiles() {
    files::closeRead(help.text);
    help.textOpen = false;
    help.level = 0;
}

// Opens the files, finds the entry to start at, runs the viewer and redraws the screen of the work mode.
template <typename FirstEntry>
void runViewer(FirstEntry firstEntry) {
    if (!openFiles()) return;
    // An index without entries has no first page to show.
    if (help.entryCount > 0) {
        help.level = 1;
        top() = entryLevel(firstEntry());
        showLevel();
        console::ResizeHandler before = console::setResizeHandler(redrawAfterResize);
        for (;;) {
            console::getKey();
            if (!viewerKey(console::lastKey())) break;
        }
        console::setResizeHandler(before);
    }
    closeFiles();
    shell::redisplayScreen();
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
    runViewer([] { return 1; });
}

bool showHelpAt(std::string_view menuTitle, std::string_view promptOpening) {
    if (help.level != 0) return false;
    runViewer([&] { return entryOfPlace(menuTitle, promptOpening); });
    return true;
}

std::string pageForPlace(std::string_view menuTitle, std::string_view promptOpening) {
    if (help.level != 0 || !openFiles()) return {};
    std::string key;
    if (help.entryCount > 0) key = help.entries[entryOfPlace(menuTitle, promptOpening) - 1].key.str();
    closeFiles();
    return key;
}

std::vector<std::string> pagesHolding(std::string_view word) {
    std::vector<std::string> keys;
    if (help.level != 0 || !openFiles()) return keys;
    for (int e : entriesHolding(word)) keys.push_back(help.entries[e - 1].key.str());
    closeFiles();
    return keys;
}

}  // namespace help
