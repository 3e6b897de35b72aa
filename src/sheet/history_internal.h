// What the model's choke points note into the history (TB), for the model's own files: each is called
// just before the change it names, and notes only while a step records (outside a table view, whose
// worksheet only frames the table's cells, and not after the step replaced the whole worksheet).
#pragma once
#include <cstdint>

#include "base/arena.h"

namespace sheet::history {

// The cell store's word at (plane, index) goes from old to another value (cell_store.cpp).
void noteWord(int plane, int index, uint32_t old);
// The first `bytes` bytes of the record behind the cell word of (line, col) are about to change in place.
void noteRecord(Handle word, int bytes, int line, int col);
// The line and col counts, the global default format are about to change.
void noteShape();
void noteDefaultFormat();
// createWorksheet is about to replace the whole worksheet.
void noteNewWorksheet();

}  // namespace sheet::history
