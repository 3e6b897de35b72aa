// The worksheet (TB): header state, change flags and the operations on cells. One worksheet exists at a time.
#pragma once
#include <cstdint>

#include "sheet/cell_ref.h"
#include "sheet/worksheet_state.h"
#include "store/pstring.h"

namespace sheet {

// Header.
extern int lineCount;
extern int colCount;
extern int defaultFormatKind;
extern int defaultDecimals;
extern bool showValues;
extern PString<72> fileName;

// Change flags besides changed and recalcNeeded (worksheet_state.h).
extern bool namesDirty;
extern bool orderDirty;
extern bool resultsStored;
extern bool loading;

// CellFlags bits.
constexpr uint16_t STRING = 0x8000;
constexpr uint16_t FORMULA = 0x4000;
constexpr uint16_t INPUT = 0x2000;
constexpr uint16_t EMPTY_FLAGS = 0xA000;

// The operations of the worksheet (createWorksheet, loadCell, storeCell, ...) are declared below by the
// worksheet model as it is built.

}  // namespace sheet
