// Print settings (PR): the block, the page layout, frames, title and control codes, their reset at each
// turn of the main loop, and the 200-byte print-settings file.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "base/cell_ref.h"
#include "base/pstring.h"

namespace print {

inline constexpr int PRC_BYTES = 200;
inline constexpr int NO_FRAME = -1;

// The settings a print command works with. Everything but the block and blockDefined goes back to its
// initial value at every turn of the main loop; pageNumber and newPage are what the printing itself
// moves on.
struct Settings {
    sheet::CellRef blockFirst;     // the corners as the block prompt gave them
    sheet::CellRef blockLast;
    int pageLines = 60;
    int pageWidth = 80;
    PString<72> controlChars;      // decimal character codes separated by commas, e.g. 27,15
    int frameFirstLine = NO_FRAME;  // NO_FRAME: no frame lines
    int frameLastLine = NO_FRAME;
    int frameFirstCol = NO_FRAME;   // NO_FRAME: no frame cols
    int frameLastCol = NO_FRAME;
    PString<72> title;             // "@" stands for the date, "#" for the page number
    int pageNumber = 1;            // of the next page title
    bool newPage = true;           // the next printed line starts a page
    bool blockDefined = false;
};

const Settings& settings();

// Everything back to its initial value, the block too (program start).
void resetPrintState();
// The reset of each main-loop turn: the block and blockDefined keep their values.
void resetForTurn();

// ---- Changes made by the PRINT FUNCTIONS menu.
void setBlock(sheet::CellRef first, sheet::CellRef last);  // also sets blockDefined
void setPageSize(int lines, int width);
void setControlChars(std::string_view text);
void setTitle(std::string_view text);
// Frame lines or cols: a range, put in order; NO_FRAME for both clears it.
void setFrameLines(int first, int last);
void setFrameCols(int first, int last);
void clearFrames();
// What printing moves on.
void setPageNumber(int n);
void setNewPage(bool on);

// ---- The settings as a print uses them on a worksheet of lines x cols: the block's corners in order
// and inside the worksheet; a frame only when both its ends are at least 1, then ordered and inside
// the worksheet. Whatever a settings file held, nothing outside the worksheet is reached.
struct Range {
    int first = 0, last = 0;
    bool set() const { return first >= 1; }
};
struct Layout {
    int line1 = 0, col1 = 0, line2 = 0, col2 = 0;
    Range frameLines;
    Range frameCols;
};
Layout effectiveLayout(const Settings& s, int lines, int cols);

// The control text read as bytes: a comma is appended when it does not end with one, then each number
// between commas that reads as an integer from 0 to 255 becomes one byte; anything else is skipped.
std::string controlBytes(std::string_view text);

// ---- The print-settings file: block corners (3 words each), page lines, page width, control text
// (length byte, 72 characters, one unused byte), the four frame words, the title (74 bytes as before),
// 28 unused bytes; words little-endian, unused bytes 0.
std::array<uint8_t, PRC_BYTES> encodePrc(const Settings& s);
// The settings of a file's bytes, of which only the first `size` were read (the rest read as 0). A file
// that ends before the 70th word gives an empty title; a length byte above 72 is cut to 72. The page
// number and the flags are not in the file and are taken from `base`; blockDefined becomes true.
Settings decodePrc(const uint8_t* bytes, int size, const Settings& base);

// Writes the settings to name.prc through the safe save, asking before replacing a file. True when
// the file now holds them; a failure was reported by the file layer.
[[nodiscard]] bool savePrc(std::string_view name);
// Reads name.prc into the settings. False, with the settings unchanged, when it could not be opened
// or read (reported by the file layer).
[[nodiscard]] bool usePrc(std::string_view name);

}  // namespace print
