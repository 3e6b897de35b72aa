// Print settings (PR): their state with its resets, the ranges a print may reach, the control codes
// and the print-settings file.
#include "print/print_settings.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

#include "base/file_kinds.h"
#include "files/file_rec.h"

namespace print {

namespace {

// The one instance that the setters, the resets and usePrc change. Callers get it as a const
// reference and may hold that across a command, because a reset or a load assigns into the same
// object.
Settings state;

// Byte offsets in the print-settings file.
constexpr int OFF_BLOCK_FIRST = 0;
constexpr int OFF_BLOCK_LAST = 6;
constexpr int OFF_PAGE_LINES = 12;
constexpr int OFF_PAGE_WIDTH = 14;
constexpr int OFF_CONTROL = 16;
constexpr int OFF_FRAMES = 90;
constexpr int OFF_TITLE = 98;
// One length byte, 72 characters and one unused byte, so the control text at 16 ends at 90, where
// the four frame words begin.
constexpr int STRING_BYTES = 74;
// A file shorter than this many words was written before the title was kept in it.
constexpr int WORDS_WITH_TITLE = 70;

// Keeps the low 16 bits, low byte first. NO_FRAME (-1) is stored as FF FF.
void putWord(uint8_t* at, int value) {
    at[0] = uint8_t(value & 0xFF);
    at[1] = uint8_t((value >> 8) & 0xFF);
}

// The cast to int16_t restores the sign, so FF FF reads as -1 and not 65535.
int getWord(const uint8_t* at) { return int16_t(uint16_t(at[0] | (at[1] << 8))); }

void putRef(uint8_t* at, sheet::CellRef r) {
    putWord(at, r.refFlags);
    putWord(at + 2, r.line);
    putWord(at + 4, r.col);
}

sheet::CellRef getRef(const uint8_t* at) {
    return sheet::CellRef{uint16_t(getWord(at)), int16_t(getWord(at + 2)), int16_t(getWord(at + 4))};
}

// Writes just the length and the characters in use. The bytes after them keep what the buffer
// held, so the caller must pass a zeroed one.
template <int C>
void putString(uint8_t* at, const PString<C>& s) {
    at[0] = uint8_t(s.length());
    std::memcpy(at + 1, s.data(), size_t(s.length()));
}

// The length byte is cut to the string's capacity, so no character beyond the stored ones is read.
template <int C>
void getString(const uint8_t* at, PString<C>& s) {
    int n = std::min<int>(at[0], C);
    s.assign(std::string_view(reinterpret_cast<const char*>(at + 1), size_t(n)));
}

// A frame range from its two words, both NO_FRAME when either is missing.
void ordered(int& first, int& last) {
    // Tested before the swap, or a missing end of -1 would be sorted to the front as if it were a
    // real line or col.
    if (first == NO_FRAME || last == NO_FRAME) {
        first = last = NO_FRAME;
        return;
    }
    if (first > last) std::swap(first, last);
}

// Gives an unset Range when an end or the count is below 1. Otherwise both ends are cut to count:
// with 20 lines, 40 and 5 give 5..20, and 30..40 gives 20..20.
Range clampRange(int first, int last, int count) {
    if (first < 1 || last < 1 || count < 1) return Range{};
    if (first > last) std::swap(first, last);
    return Range{std::min(first, count), std::min(last, count)};
}

}  // namespace

const Settings& settings() { return state; }

void resetPrintState() { state = Settings{}; }

// Starts from a fresh Settings and copies the block back, so a field added to Settings is reset
// each turn unless it is also copied here.
void resetForTurn() {
    Settings kept = state;
    state = Settings{};
    state.blockFirst = kept.blockFirst;
    state.blockLast = kept.blockLast;
    state.blockDefined = kept.blockDefined;
}

void setBlock(sheet::CellRef first, sheet::CellRef last) {
    state.blockFirst = first;
    state.blockLast = last;
    state.blockDefined = true;
}

// Stores the numbers unchecked; pageRoom and roomToDocument decide at print time whether they
// leave room.
void setPageSize(int lines, int width) {
    state.pageLines = lines;
    state.pageWidth = width;
}

void setControlChars(std::string_view text) { state.controlChars = text; }
void setTitle(std::string_view text) { state.title = text; }

void setFrameLines(int first, int last) {
    ordered(first, last);
    state.frameFirstLine = first;
    state.frameLastLine = last;
}

void setFrameCols(int first, int last) {
    ordered(first, last);
    state.frameFirstCol = first;
    state.frameLastCol = last;
}

void clearFrames() {
    setFrameLines(NO_FRAME, NO_FRAME);
    setFrameCols(NO_FRAME, NO_FRAME);
}

void setPageNumber(int n) { state.pageNumber = n; }
void setNewPage(bool on) { state.newPage = on; }

Layout effectiveLayout(const Settings& s, int lines, int cols) {
    Layout l;
    // Block corners below 1 are raised to 1, so the block comes out unset only for a source
    // without lines or cols. The frame values below are passed unraised, since there a value below
    // 1 means no frame.
    Range ls = clampRange(std::max<int>(s.blockFirst.line, 1), std::max<int>(s.blockLast.line, 1), lines);
    Range cs = clampRange(std::max<int>(s.blockFirst.col, 1), std::max<int>(s.blockLast.col, 1), cols);
    l.line1 = ls.first;
    l.line2 = ls.last;
    l.col1 = cs.first;
    l.col2 = cs.last;
    l.frameLines = clampRange(s.frameFirstLine, s.frameLastLine, lines);
    l.frameCols = clampRange(s.frameFirstCol, s.frameLastCol, cols);
    return l;
}

std::string controlBytes(std::string_view text) {
    std::string codes;
    std::string t(text);
    // The closing comma lets the loop handle the last number like the others.
    if (t.empty() || t.back() != ',') t.push_back(',');
    size_t start = 0;
    for (size_t comma = t.find(',', start); comma != std::string::npos; comma = t.find(',', start)) {
        std::string_view part(t.data() + start, comma - start);
        start = comma + 1;
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        int value = -1;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The number must fill the whole trimmed part: "27, 1x,300, 15" gives the bytes 27 and 15.
        // 1x stops early, and 300 fails the range test below.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) continue;
        if (value < 0 || value > 255) continue;
        codes.push_back(char(uint8_t(value)));
    }
    return codes;
}

std::array<uint8_t, PRC_BYTES> encodePrc(const Settings& s) {
    // Zeroed first, because the unused bytes and the string tails are never written.
    std::array<uint8_t, PRC_BYTES> b{};
    putRef(&b[OFF_BLOCK_FIRST], s.blockFirst);
    putRef(&b[OFF_BLOCK_LAST], s.blockLast);
    putWord(&b[OFF_PAGE_LINES], s.pageLines);
    putWord(&b[OFF_PAGE_WIDTH], s.pageWidth);
    putString(&b[OFF_CONTROL], s.controlChars);
    putWord(&b[OFF_FRAMES], s.frameFirstLine);
    putWord(&b[OFF_FRAMES + 2], s.frameLastLine);
    putWord(&b[OFF_FRAMES + 4], s.frameFirstCol);
    putWord(&b[OFF_FRAMES + 6], s.frameLastCol);
    putString(&b[OFF_TITLE], s.title);
    return b;
}

Settings decodePrc(const uint8_t* bytes, int size, const Settings& base) {
    uint8_t b[PRC_BYTES] = {};
    // A short file leaves the tail of b at 0, so the fixed offsets below can be read whatever the
    // size.
    std::memcpy(b, bytes, size_t(std::clamp(size, 0, PRC_BYTES)));
    Settings s = base;
    s.blockFirst = getRef(&b[OFF_BLOCK_FIRST]);
    s.blockLast = getRef(&b[OFF_BLOCK_LAST]);
    s.pageLines = getWord(&b[OFF_PAGE_LINES]);
    s.pageWidth = getWord(&b[OFF_PAGE_WIDTH]);
    getString(&b[OFF_CONTROL], s.controlChars);
    s.frameFirstLine = getWord(&b[OFF_FRAMES]);
    s.frameLastLine = getWord(&b[OFF_FRAMES + 2]);
    s.frameFirstCol = getWord(&b[OFF_FRAMES + 4]);
    s.frameLastCol = getWord(&b[OFF_FRAMES + 6]);
    // 139 bytes make 69 whole words and clear the title; 140 bytes make 70 and the title is read.
    if (size / 2 < WORDS_WITH_TITLE) s.title.clear();
    else getString(&b[OFF_TITLE], s.title);
    s.blockDefined = true;
    static_assert(OFF_TITLE + STRING_BYTES + 28 == PRC_BYTES, "the file is 200 bytes");
    return s;
}

bool savePrc(std::string_view name) {
    files::FileRec rec;
    if (!files::openWrite(rec, name, file_kinds::PRINT_SETTINGS.ext, true)) return false;
    std::array<uint8_t, PRC_BYTES> b = encodePrc(state);
    files::writeBytes(rec, b.data(), PRC_BYTES);
    return files::commitWrite(rec);
}

bool usePrc(std::string_view name) {
    files::FileRec rec;
    if (!files::openRead(rec, name, file_kinds::PRINT_SETTINGS.ext, true)) return false;
    uint8_t b[PRC_BYTES] = {};
    int words = 0;
    while (words < PRC_BYTES / 2 && files::readBytes(rec, b + 2 * words, 2)) ++words;
    files::closeRead(rec);
    // Passing state as base keeps the page number and new-page flag. The size covers just the
    // words read in full, and state is untouched until decoding has finished.
    state = decodePrc(b, 2 * words, state);
    return true;
}

}  // namespace print
