// Write access to the worksheet's header and register, and the layout of the cell records (TB), for the
// model's own files: the worksheet, the cell register, formula cells, block moves, the block walk and the
// names index. Everyone else goes through worksheet_state.h.
#pragma once
#include <cstdint>
#include <cstring>

#include "base/arena.h"
#include "sheet/cell_register_internal.h"
#include "sheet/worksheet_state.h"

namespace sheet {

// A number cell's record: its flags, then the value (one arena unit).
struct NumberRecord {
    uint16_t flags;
    uint16_t reserved[3];
    double value;
};
static_assert(sizeof(NumberRecord) == 16, "a number record takes one arena unit");

// The first word behind every cell word is the cell's flags: the number record, the formula record and
// the string's dictionary entry all start with it.
inline uint16_t flagsOf(Handle word) {
    uint16_t f;
    std::memcpy(&f, arena::ptr(word), sizeof f);
    return f;
}

}  // namespace sheet

// The model's files bind these once into references of their own; nothing of the model runs before main.
namespace sheet::internal {

Header& headerState();
CellRegister& regState();

}  // namespace sheet::internal
