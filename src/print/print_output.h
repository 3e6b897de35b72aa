// Print output (PR): a block printed in strips and bands with frames, titles and control codes, the
// cells of a block documented one line per cell, and the skips. Everything goes to a file record that
// the caller has attached to the print device (or to any file).
#pragma once
#include <string>
#include <string_view>

#include "files/file_rec.h"
#include "print/print_settings.h"

namespace print {

// What a print reads: a grid of lines and cols, each col of a width, and the text of a line segment.
// The worksheet is one such source; a table view's data screen is another.
class PrintSource {
public:
    virtual ~PrintSource() = default;
    virtual int lineCount() const = 0;
    virtual int colCount() const = 0;
    virtual int colWidth(int col) const = 0;
    // Cols a..b of the line as at most n characters: each cell's display text at its col's offset
    // from col a, the text ending after the last non-empty cell's text.
    virtual void lineText(int line, int a, int b, int n, std::string& out) = 0;
    // A line printed before the block, once per print: empty for none.
    virtual std::string heading() { return {}; }
};

// The current worksheet as a print source; while a table view is shown, the view's screen.
PrintSource& worksheetSource();

// What a print command brings besides the settings: the date text put in place of the title's "@",
// and the check made before each printed line (false stops the command; what was written stays).
struct Job {
    std::string date;
    bool (*goOn)() = nullptr;
};

enum class PrintOutcome {
    PRINTED,
    STOPPED,  // the check said stop
    NOTHING,  // the page leaves no room (width below 10, or no line below the frame lines)
};

// Whether printBlock / documentBlock would print anything: false when the page leaves no room (width
// below 10 less the frame cols, or no line below the frame lines) or the block lies outside the source.
bool roomToPrint(PrintSource& source);
bool roomToDocument();

// Prints the block of the settings from the source: strips of cols that fit the page width less the
// frame cols, bands of page lines less the frame lines, a form feed between pages. Moves the settings'
// page number and new-page flag on.
PrintOutcome printBlock(PrintSource& source, files::FileRec& out, const Job& job);

// Documents the worksheet cells of the settings' block, col by col and line by line: line and col
// numbers, then the formula text, or "string: " or "number: " with the display text; an empty line
// after each col. NOTHING for a page narrower than 10 characters.
PrintOutcome documentBlock(files::FileRec& out, const Job& job);

// An empty line; a form feed that makes the next printed line start a page.
void skipLine(files::FileRec& out);
void skipPage(files::FileRec& out);

// The title with its first "@" replaced by the date and its first "#" by the page number.
std::string titleText(std::string_view title, std::string_view date, int pageNumber);

}  // namespace print
