// The help Plexo ships, read straight from the bytes compiled into the build tree: each entry's key and
// the lines of its page without CR LF. Faults of the layout are collected, not thrown.
#pragma once
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace help_pages {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Page {
    std::string key;
    std::vector<std::string> lines;
};

struct ShippedHelp {
    std::vector<Page> pages;
    std::vector<std::string> faults;

    ShippedHelp() {
        std::string index = readFile(std::filesystem::path(PLEXO_HELP_DIR) / "ndex.hlp");
        std::string text = readFile(std::filesystem::path(PLEXO_HELP_DIR) / "text.hlp");
        if (text.empty() || text.back() != '\x1a' || std::count(text.begin(), text.end(), '\x1a') != 1)
            faults.push_back("text.hlp does not end in its one 1A");
        bool ended = false;
        for (size_t at = 0; at + 8 <= index.size(); at += 8) {
            auto word = [&](size_t i) {
                return size_t(uint8_t(index[i])) | size_t(uint8_t(index[i + 1])) << 8;
            };
            size_t offset = (word(at) - 1) * 512 + word(at + 2) - 1;
            std::string key = index.substr(at + 5, size_t(uint8_t(index[at + 4])));
            if (key == "999") {
                ended = at + 8 == index.size();
                if (offset != text.size() - 1) faults.push_back("the end record does not point at the 1A");
                break;
            }
            Page p{key, {}};
            size_t pos = offset;
            while (p.lines.size() < 24 && pos < text.size() && text[pos] != '\x1a') {
                size_t cr = text.find("\r\n", pos);
                if (cr == std::string::npos) {
                    faults.push_back(key + ": a line without CR LF");
                    break;
                }
                std::string line = text.substr(pos, cr - pos);
                pos = cr + 2;
                if (!line.empty() && line[0] == '\x1f') break;
                if (line.size() > 80) faults.push_back(key + ": a line of more than 80 characters");
                p.lines.push_back(line);
            }
            if (p.lines.size() == 24 && pos < text.size() && text[pos] != '\x1a' &&
                text.compare(pos, 3, "\x1f\r\n") == 0)
                faults.push_back(key + ": a 1F line after 24 lines");
            pages.push_back(p);
        }
        if (!ended) faults.push_back("ndex.hlp does not end with its 999 record");
        if (pages.size() > 249) faults.push_back("more than 249 entries");
    }

    const Page* find(const std::string& key) const {
        for (const Page& p : pages)
            if (p.key == key) return &p;
        return nullptr;
    }
    // A page whose first line holds the text, letter case aside.
    bool hasPageTitled(const std::string& title) const {
        std::string want = lower(title);
        for (const Page& p : pages)
            if (!p.lines.empty() && lower(p.lines[0]).find(want) != std::string::npos) return true;
        return false;
    }
    static std::string lower(std::string s) {
        for (char& c : s) c = char(std::tolower(uint8_t(c)));
        return s;
    }
};

inline const ShippedHelp& shipped() {
    static ShippedHelp help;
    return help;
}

// The lines of the page with the key; none when there is no such page.
inline std::vector<std::string> pageLines(const std::string& key) {
    const Page* p = shipped().find(key);
    return p ? p->lines : std::vector<std::string>{};
}

// The page's lines as one text, one blank between lines and every run of blanks one blank, so that a
// quotation may run over a line end.
inline std::string joinedText(const Page& p) {
    std::string all;
    for (const std::string& line : p.lines) {
        for (char c : line) {
            if (c == ' ' && (all.empty() || all.back() == ' ')) continue;
            all.push_back(c);
        }
        if (!all.empty() && all.back() != ' ') all.push_back(' ');
    }
    while (!all.empty() && all.back() == ' ') all.pop_back();
    return all;
}

// The help files copied into the current directory, where the program finds them first.
inline void copyHelpFilesHere() {
    for (const char* f : {"ndex.hlp", "text.hlp"})
        std::filesystem::copy_file(std::filesystem::path(PLEXO_HELP_DIR) / f, f,
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace help_pages
