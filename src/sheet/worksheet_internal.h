// Write access to the worksheet's header and register (TB), for the model's own files: the worksheet,
// the cell register, formula cells and the names index. Everyone else goes through worksheet_state.h.
#pragma once
#include "sheet/worksheet_state.h"

// The model's files bind these once into references of their own; nothing of the model runs before main.
namespace sheet::internal {

Header& headerState();
CellRegister& regState();

}  // namespace sheet::internal
