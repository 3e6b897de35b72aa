// Print output (PR): strips, bands, frames, titles and control codes; documenting cells; the skips.
#include "print/print_output.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/cell_flags.h"
#include "files/print_device.h"
#include "sheet/cell_values.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"

namespace print {

namespace {

constexpr std::string_view LINE_END = "\r\n";
constexpr int MIN_WIDTH = 10;
constexpr int MAX_STRIPS = 100;

// In a table view no cell is empty: each read gives the table's text, padded or cut to its col.
void viewLineText(int line, int a, int b, int n, std::string& out) {
    out.assign(size_t(std::max(n, 0)), ' ');
    int end = 0;
    for (int c = a, offset = 0; c <= b && offset < n; offset += sheet::columnWidth(c), ++c) {
        PString<72> text = sheet::shownCell(line, c).text;
        // The mark that closes a heading on the screen is a blank on paper.
        if (tableview::isHeading(line, c) && !text.empty() && text.view().back() == tableview::HEADING_END)
            text.bytes[text.length()] = ' ';
        int len = std::min(text.length(), n - offset);
        if (len <= 0) continue;
        out.replace(size_t(offset), size_t(len), text.data(), size_t(len));
        end = offset + len;
    }
    out.resize(size_t(end));
}

// The worksheet, or the table view's screen that stands in its place.
class WorksheetSource final : public PrintSource {
public:
    int lineCount() const override { return sheet::header().lineCount; }
    int colCount() const override { return sheet::header().colCount; }
    int colWidth(int col) const override { return sheet::columnWidth(col); }
    void lineText(int line, int a, int b, int n, std::string& out) override {
        if (tableview::active()) viewLineText(line, a, b, n, out);
        else sheet::lineText(line, a, b, n, out);
    }
    // A data screen's paper says which elements were held, as its title line does on the screen.
    std::string heading() override {
        return tableview::active() && !tableview::state().positionScreen ? tableview::heldElementsLine() : "";
    }
};

WorksheetSource worksheet;

// Writes the lines of one command: each starts with the control codes, and the first line of a page
// is preceded by the title line when there is a title.
class Writer {
public:
    Writer(files::FileRec& out, const Job& job)
        : out_(out), job_(job), controls_(controlBytes(settings().controlChars.view())) {}

    bool goOn() const { return job_.goOn == nullptr || job_.goOn(); }

    void titleIfDue() {
        if (!settings().newPage) return;
        setNewPage(false);
        if (settings().title.empty()) return;
        line_ = controls_;
        line_ += titleText(settings().title.view(), job_.date, settings().pageNumber);
        line_ += LINE_END;
        files::writeChars(out_, line_);
        files::endPrintedLine(out_);
        setPageNumber(settings().pageNumber + 1);
    }
    void controls() { files::writeChars(out_, controls_); }
    // A new line in the buffer, begun with the title when due and the control codes.
    std::string& begin() {
        titleIfDue();
        line_ = controls_;
        return line_;
    }
    // Each line goes out whole to the queue: a print job that a signal hands over holds every line written.
    void end() {
        line_ += LINE_END;
        files::writeChars(out_, line_);
        files::endPrintedLine(out_);
    }

private:
    files::FileRec& out_;
    const Job& job_;
    std::string controls_;
    std::string line_;
};

struct Strip {
    int first, last, width;
};

int widthOf(PrintSource& source, int c1, int c2) {
    int w = 0;
    for (int c = c1; c <= c2; ++c) w += source.colWidth(c);
    return w;
}

// Cols c1..c2 in strips no wider than w; a col wider than w alone makes a strip of its own. The last
// of MAX_STRIPS strips takes whatever cols remain.
std::vector<Strip> makeStrips(PrintSource& source, int c1, int c2, int w) {
    std::vector<Strip> strips;
    Strip cur{c1, c1 - 1, 0};
    for (int c = c1; c <= c2; ++c) {
        int cw = source.colWidth(c);
        if (cur.last >= cur.first && cur.width + cw > w && int(strips.size()) < MAX_STRIPS - 1) {
            strips.push_back(cur);
            cur = Strip{c, c - 1, 0};
        }
        cur.last = c;
        cur.width += cw;
    }
    strips.push_back(cur);
    return strips;
}

// The text of cols a..b of the line, exactly as wide as the cols.
void appendPart(PrintSource& source, std::string& line, std::string& buffer, int l, int a, int b, int width) {
    source.lineText(l, a, b, width, buffer);
    buffer.resize(size_t(width), ' ');
    line += buffer;
}

}  // namespace

PrintSource& worksheetSource() { return worksheet; }

std::string titleText(std::string_view title, std::string_view date, int pageNumber) {
    std::string t(title);
    size_t at = t.find('@');
    if (at != std::string::npos) t.replace(at, 1, date);
    size_t hash = t.find('#');
    if (hash != std::string::npos) t.replace(hash, 1, std::to_string(pageNumber));
    return t;
}

namespace {

// What the page leaves for the block: the strip width and the lines of a band.
struct PageRoom {
    Layout lay;
    int frameWidth = 0;
    int w = 0;
    int bandLines = 0;
    bool ok = false;
};

PageRoom pageRoom(PrintSource& source) {
    const Settings& s = settings();
    PageRoom room;
    room.lay = effectiveLayout(s, source.lineCount(), source.colCount());
    const Layout& lay = room.lay;
    if (lay.line1 < 1 || lay.col1 < 1) return room;
    room.frameWidth = lay.frameCols.set() ? widthOf(source, lay.frameCols.first, lay.frameCols.last) : 0;
    room.w = s.pageWidth - room.frameWidth;
    int frameLineCount = lay.frameLines.set() ? lay.frameLines.last - lay.frameLines.first + 1 : 0;
    room.bandLines = s.pageLines - frameLineCount;
    // Too narrow a page, or none of its lines left below the frame lines: nothing could be printed.
    room.ok = room.w >= MIN_WIDTH && room.bandLines >= 1;
    return room;
}

}  // namespace

bool roomToPrint(PrintSource& source) { return pageRoom(source).ok; }

bool roomToDocument() {
    // The page width divides the lines' lengths.
    if (settings().pageWidth < MIN_WIDTH) return false;
    Layout lay = effectiveLayout(settings(), sheet::header().lineCount, sheet::header().colCount);
    return lay.line1 >= 1 && lay.col1 >= 1;
}

PrintOutcome printBlock(PrintSource& source, files::FileRec& out, const Job& job) {
    PageRoom room = pageRoom(source);
    if (!room.ok) return PrintOutcome::NOTHING;
    const Layout& lay = room.lay;
    int frameWidth = room.frameWidth;
    int w = room.w;
    int bandLines = room.bandLines;

    Writer writer(out, job);
    writer.titleIfDue();
    if (std::string heading = source.heading(); !heading.empty()) {
        writer.begin() += heading;
        writer.end();
    }
    writer.controls();
    std::vector<Strip> strips = makeStrips(source, lay.col1, lay.col2, w);
    std::string buffer;
    auto printLine = [&](int l, const Strip& strip) {
        std::string& line = writer.begin();
        if (lay.frameCols.set()) appendPart(source, line, buffer, l, lay.frameCols.first, lay.frameCols.last, frameWidth);
        appendPart(source, line, buffer, l, strip.first, strip.last, strip.width);
        writer.end();
    };
    for (int band = lay.line1; band <= lay.line2; band += bandLines) {
        int bandEnd = std::min(lay.line2, band + bandLines - 1);
        for (size_t i = 0; i < strips.size(); ++i) {
            if (lay.frameLines.set())
                for (int l = lay.frameLines.first; l <= lay.frameLines.last; ++l) printLine(l, strips[i]);
            for (int l = band; l <= bandEnd; ++l) {
                if (!writer.goOn()) return PrintOutcome::STOPPED;
                printLine(l, strips[i]);
            }
            bool lastPage = bandEnd == lay.line2 && i + 1 == strips.size();
            if (!lastPage) skipPage(out);
        }
    }
    return PrintOutcome::PRINTED;
}

PrintOutcome documentBlock(files::FileRec& out, const Job& job) {
    const Settings& s = settings();
    if (!roomToDocument()) return PrintOutcome::NOTHING;
    Layout lay = effectiveLayout(s, sheet::header().lineCount, sheet::header().colCount);
    Writer writer(out, job);
    int count = 0;
    std::string text;
    for (int c = lay.col1; c <= lay.col2; ++c) {
        for (int l = lay.line1; l <= lay.line2; ++l) {
            if (!writer.goOn()) return PrintOutcome::STOPPED;
            std::string& line = writer.begin();
            char numbers[32];
            std::snprintf(numbers, sizeof numbers, "%4d%4d : ", l, c);
            line += numbers;
            PString<255> source;
            if (sheet::cellValue(l, c).isFormula() && sheet::formulaSourceAt(l, c, source)) {
                text = source.view();
            } else {
                const sheet::CellValue shown = sheet::shownCell(l, c);
                text = shown.isText() ? "string: " : "number: ";
                text += shown.text.view();
            }
            line += text;
            if (count > s.pageLines) {
                line += '\f';
                setNewPage(true);
                count = 0;
            }
            writer.end();
            count += (int(text.size()) + 10) / s.pageWidth + 1;
        }
        skipLine(out);
    }
    return PrintOutcome::PRINTED;
}

void skipLine(files::FileRec& out) { files::writeChars(out, LINE_END); }

void skipPage(files::FileRec& out) {
    files::writeFormFeed(out);
    setNewPage(true);
}

}  // namespace print
