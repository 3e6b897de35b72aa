// Help compiler: makes the help files the viewer reads ("ndex.hlp" and "text.hlp") and the user guide in
// Markdown from the help pages under help/, so that the help on screen and the guide say the same.
//
//   plexo_help_compiler --out DIR HELPDIR          writes DIR/ndex.hlp and DIR/text.hlp
//   plexo_help_compiler --markdown FILE HELPDIR    writes the guide
//
// HELPDIR holds one file per topic ("*.txt", taken in the order of their names). A line "@page KEY"
// starts a page; KEY is three capitals or digits; the line after it is the page's title. A page holds
// at most 24 lines of at most 80 printable ASCII characters; blank lines at its end are dropped. A link
// is "<" followed by a key; the viewer follows the first "<" of a line, so a line holds at most one
// link and no "<" before it. Any error stops the compiler with the file and line and writes nothing.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int PAGE_LINES = 24;
constexpr int LINE_WIDTH = 80;
constexpr int MAX_ENTRIES = 249;
constexpr int BLOCK_SIZE = 512;

struct Page {
    std::string key;
    std::string file;
    int line = 0;  // of its "@page" line
    std::vector<std::string> lines;
};

bool failed = false;

void error(const std::string& file, int line, const std::string& what) {
    std::cerr << file << ":" << line << ": " << what << "\n";
    failed = true;
}

bool isKeyChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isKey(const std::string& s, size_t at) {
    return at + 3 <= s.size() && isKeyChar(s[at]) && isKeyChar(s[at + 1]) && isKeyChar(s[at + 2]);
}

std::vector<Page> readPages(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<Page> pages;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::string name = path.filename().string();
        std::string text;
        int lineNo = 0;
        bool inPage = false;
        while (std::getline(in, text)) {
            ++lineNo;
            if (!text.empty() && text.back() == '\r') text.pop_back();
            if (text.rfind("@page ", 0) == 0) {
                std::string key = text.substr(6);
                if (key.size() != 3 || !isKey(key, 0)) error(name, lineNo, "a key is three capitals or digits");
                if (key == "999") error(name, lineNo, "999 is the end of the index");
                pages.push_back(Page{key, name, lineNo, {}});
                inPage = true;
                continue;
            }
            if (!text.empty() && text[0] == '@') {
                error(name, lineNo, "unknown directive");
                continue;
            }
            if (!inPage) {
                if (!text.empty()) error(name, lineNo, "text before the first @page");
                continue;
            }
            for (char c : text)
                if (c < 0x20 || c > 0x7E) {
                    error(name, lineNo, "only printable ASCII characters");
                    break;
                }
            if (int(text.size()) > LINE_WIDTH) error(name, lineNo, "a line is at most 80 characters");
            pages.back().lines.push_back(text);
        }
        if (pages.empty() || pages.back().file != name) error(name, 1, "a topic holds at least one page");
    }
    return pages;
}

void checkPages(std::vector<Page>& pages) {
    std::map<std::string, int> keys;
    if (pages.empty()) error("help", 0, "no pages");
    if (int(pages.size()) > MAX_ENTRIES) error("help", 0, "more than 249 pages");
    for (Page& p : pages) {
        if (!keys.emplace(p.key, 0).second) error(p.file, p.line, "key " + p.key + " is used twice");
        while (!p.lines.empty() && p.lines.back().find_first_not_of(' ') == std::string::npos) p.lines.pop_back();
        if (p.lines.empty()) error(p.file, p.line, "a page has a title line");
        if (int(p.lines.size()) > PAGE_LINES) error(p.file, p.line, "page " + p.key + " has more than 24 lines");
    }
    for (const Page& p : pages) {
        for (size_t i = 0; i < p.lines.size(); ++i) {
            const std::string& l = p.lines[i];
            int at = p.line + 1 + int(i);
            size_t first = l.find('<');
            if (first == std::string::npos) continue;
            // Every "<" followed by a key is meant as a link; only the first "<" of a line can be one.
            for (size_t k = l.find('<', first + 1); k != std::string::npos; k = l.find('<', k + 1))
                if (isKey(l, k + 1)) error(p.file, at, "only the first \"<\" of a line is a link");
            if (isKey(l, first + 1) && !keys.count(l.substr(first + 1, 3)))
                error(p.file, at, "link to a missing page " + l.substr(first + 1, 3));
        }
    }
}

void putWord(std::string& out, long v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void putRecord(std::string& index, long offset, const std::string& key) {
    putWord(index, offset / BLOCK_SIZE + 1);
    putWord(index, offset % BLOCK_SIZE + 1);
    index.push_back(char(key.size()));
    index += key;
}

bool writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) std::cerr << path.string() << ": cannot write\n";
    return bool(out);
}

// text.hlp: the pages one after the other, CR LF after every line, a 1F line ending a page of fewer than
// 24 lines, and one 1A at the end; ndex.hlp: a record per page and the "999" record at the 1A.
bool writeHelpFiles(const std::vector<Page>& pages, const std::filesystem::path& out) {
    std::string text, index;
    for (const Page& p : pages) {
        putRecord(index, long(text.size()), p.key);
        for (const std::string& l : p.lines) text += l + "\r\n";
        if (p.lines.size() < size_t(PAGE_LINES)) text += "\x1f\r\n";
    }
    putRecord(index, long(text.size()), "999");
    text += '\x1a';
    if (text.size() / BLOCK_SIZE + 1 > 0xFFFF) {
        std::cerr << "help text too long for the index\n";
        return false;
    }
    return writeFile(out / "text.hlp", text) && writeFile(out / "ndex.hlp", index);
}

std::string escapeHtml(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '&') r += "&amp;";
        else if (c == '<') r += "&lt;";
        else if (c == '>') r += "&gt;";
        else r.push_back(c);
    }
    return r;
}

std::string anchor(const std::string& key) { return "help-" + key; }

bool writeGuide(const std::vector<Page>& pages, const std::filesystem::path& out) {
    std::ostringstream md;
    md << "# Plexo user guide\n\n"
       << "This guide holds the same pages as Plexo's on-line help (F10 at the main menu and in the worksheet).\n"
       << "It is made from the help pages under `help/` by `make docs`; change the pages there, not here.\n"
       << "In the help a line ending in `<` and a key leads to another page: here the key is a link.\n";
    std::string file;
    for (const Page& p : pages) {
        if (p.file != file) {
            file = p.file;
            md << "\n---\n";
        }
        std::string title = p.lines[0];
        size_t b = title.find_first_not_of(' ');
        title = b == std::string::npos ? p.key : title.substr(b);
        md << "\n<a id=\"" << anchor(p.key) << "\"></a>\n\n## " << escapeHtml(title) << "\n\n<pre>\n";
        for (size_t i = 1; i < p.lines.size(); ++i) {
            const std::string& l = p.lines[i];
            size_t lt = l.find('<');
            std::string shown;
            if (lt != std::string::npos && isKey(l, lt + 1)) {
                std::string key = l.substr(lt + 1, 3);
                shown = escapeHtml(l.substr(0, lt)) + "<a href=\"#" + anchor(key) + "\">&lt;" + key + "</a>" +
                        escapeHtml(l.substr(lt + 4));
            } else {
                shown = escapeHtml(l);
            }
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            md << shown << "\n";
        }
        md << "</pre>\n";
    }
    return writeFile(out, md.str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (std::string(argv[1]) != "--out" && std::string(argv[1]) != "--markdown")) {
        std::cerr << "usage: plexo_help_compiler --out DIR HELPDIR | --markdown FILE HELPDIR\n";
        return 2;
    }
    std::vector<Page> pages = readPages(argv[3]);
    checkPages(pages);
    if (failed) return 1;
    bool ok = std::string(argv[1]) == "--out" ? writeHelpFiles(pages, argv[2]) : writeGuide(pages, argv[2]);
    return ok ? 0 : 1;
}
