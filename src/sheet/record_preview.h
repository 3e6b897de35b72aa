// Record preview (IO): while a text or dBase file is processed record by record, line 1 of the worksheet
// reads as the current record cut into cells by the col widths, in place of its own cells.
#pragma once
#include <string>
#include <string_view>

namespace sheet {

// Every record becomes a line of exactly this many characters, padded with blanks.
inline constexpr int RECORD_SIZE = 2048;

struct RecordPreview {
    // While set, loadCell shows line 1 as slices of the record (see loadPreviewCell).
    bool rawRecordPreview = false;
    std::string record = std::string(RECORD_SIZE, ' ');
};
const RecordPreview& recordPreview();

void setRecordPreview(bool on);
// The record becomes the current one, cut or padded with blanks to RECORD_SIZE characters.
void setCurrentRecord(std::string_view record);
// The current record: RECORD_SIZE characters, blanks until a record has been read.
const std::string& currentRecord();
// Preview off and a blank record, as at start-up.
void resetRecordPreview();

// For loadCell while the preview is on and curLine is 1: when the record reaches the right edge of
// curCol, the slice under the col goes into curText with the flags 8000 and true is returned; otherwise
// false and the cell reads as it stands.
[[nodiscard]] bool loadPreviewCell();

}  // namespace sheet
