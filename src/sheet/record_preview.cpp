// Record preview (IO): the current record of a processed file and the slices line 1 shows of it.
#include "sheet/record_preview.h"

#include "base/cell_flags.h"
#include "sheet/cell_register_internal.h"
#include "sheet/worksheet.h"

namespace sheet {

namespace {
RecordPreview state;
}  // namespace

const RecordPreview& recordPreview() { return state; }

void setRecordPreview(bool on) { state.rawRecordPreview = on; }

void setCurrentRecord(std::string_view record) {
    state.record.assign(record.substr(0, size_t(RECORD_SIZE)));
    state.record.resize(size_t(RECORD_SIZE), ' ');
}

const std::string& currentRecord() { return state.record; }

void resetRecordPreview() { state = RecordPreview{}; }

bool loadPreviewCell() {
    int start = columnStart(reg().curCol);
    int w = columnWidth(reg().curCol);
    if (start < 0 || w < 0 || start + w > RECORD_SIZE) return false;
    setCurFlags(cell_flags::STRING);
    setCurText(std::string_view(state.record).substr(size_t(start), size_t(w)));
    return true;
}

}  // namespace sheet
