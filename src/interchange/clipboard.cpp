// Paste and copy (IO): pasted records stored as a CSV file's are, a block written as a TSV file's lines.
#include "interchange/clipboard.h"

#include <algorithm>
#include <vector>

#include "backend/backend.h"
#include "commands/display.h"
#include "commands/undo_commands.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "interchange/csv_file.h"
#include "sheet/cell_values.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"

namespace interchange {

namespace {

// Whether a field would replace something: a non-empty field over a cell that holds something.
bool coversFilledCell(const std::vector<CsvRecord>& records, int l1, int c1) {
    for (size_t r = 0; r < records.size(); ++r) {
        for (size_t f = 0; f < records[r].size(); ++f) {
            const CsvField& field = records[r][f];
            // A quoted empty field is not skipped: storeField stores it as a text, so it can
            // replace a cell.
            if (!field.quoted && field.text.empty()) continue;
            if (!sheet::cellValue(l1 + int(r), c1 + int(f)).empty) return true;
        }
    }
    return false;
}

}  // namespace

void pasteCells(std::string_view text) {
    // One tab anywhere decides for the whole text, so "a,b", a tab and "c" give two fields and the
    // comma stays in the first.
    char separator = text.find('\t') != std::string_view::npos ? '\t' : ',';
    std::vector<CsvRecord> records = parseCsv(text, separator);
    if (records.empty()) return;
    long cols = 1;
    for (const CsvRecord& r : records) cols = std::max(cols, long(r.size()));
    int l1 = sheet::cursorLine(), c1 = sheet::cursorCol();
    long l2 = l1 + long(records.size()) - 1, c2 = c1 + cols - 1;
    // Tested before anything is stored, because storeRecords passes over fields outside the
    // worksheet without a message.
    if (l2 > sheet::header().lineCount || c2 > sheet::header().colCount) {
        console::showMessage("pasted cells reach beyond the worksheet");
        return;
    }
    if (coversFilledCell(records, l1, c1) && !console::askYesNo("overwrite cells")) {
        sheet::redisplayWorksheet();
        return;
    }
    sheet::nameStep(sheet::blockStepName("paste", l1, c1, int(l2), int(c2)));
    // The result can be dropped: storeRecords itself reports running out of memory, and the cells
    // stored until then stay.
    storeRecords(records, l1, c1, int(l2), int(c2));
    sheet::redisplayWorksheet();
}

std::string blockText(int l1, int c1, int l2, int c2) {
    std::string text;
    std::vector<CsvField> fields;
    for (int line = l1; line <= l2; ++line) {
        // The vector is resized and refilled for each line; three empty cells still give two tabs.
        lineFields(line, c1, c2, fields);
        text += csvLine(fields, '\t');
        text += '\n';
    }
    return text;
}

void copyToClipboardCommand() {
    console::PromptFields f;
    console::presetBlock(f, false, 1, sheet::CellRef{}, sheet::CellRef{});
    if (!console::runPrompt("copy block \"c1:\"c2 to the clipboard", f)) return;
    // blockText counts upward from the first corner, so reversed lines would give an empty text.
    console::orderCorners(f, 1, 2);
    console::backend().setClipboard(blockText(f.ref[1].line, f.ref[1].col, f.ref[2].line, f.ref[2].col));
    sheet::redisplayWorksheet();
}

}  // namespace interchange
