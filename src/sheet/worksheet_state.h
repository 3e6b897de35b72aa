// The worksheet's state (TB): the header with its change flags. Every layer above the model reads it here;
// it changes only through the operations below and those of sheet/worksheet.h. The bits of the cell flags
// are in base/cell_flags.h. The current-cell register is the model's own (cell_register_internal.h);
// other layers read and store cells through cell_values.h.
#pragma once
#include <cstdint>
#include <string_view>

#include "base/arena.h"
#include "base/cell_flags.h"
#include "base/pstring.h"

namespace sheet {

// The worksheet's header: its shape, its defaults and the flags that say what is pending.
struct Header {
    int lineCount = 0;
    int colCount = 0;
    int defaultFormatKind = 1;  // 0..5, initially 1 (fixed)
    int defaultDecimals = 0;    // 0..15, initially 0
    bool showValues = true;     // formula cells show their values (true) or their formula text
    PString<72> fileName;       // offered by the load and save prompts; empty for a new worksheet

    //   changed        set by every store of a constant or formula, every erase and structural change;
    //                  cleared by a successful save or load and by createWorksheet.
    //   recalcNeeded   set by stores of constants, typed input, erases and moves: RECALC on every title line.
    //   namesDirty     set when a string constant is stored, and by callers that move or sort cells;
    //                  cleared by the names index rebuild.
    //   orderDirty     set when a formula is stored, a formula overwritten by a constant, a cell erased, and
    //                  at creation; callers set it when they move or sort cells and when a worksheet file
    //                  is saved.
    //   resultsStored  set when a formula result is stored; callers clear it after a load and a formula copy.
    //   loading        set by the worksheet-file loader: new formula cells get an undefined result.
    bool changed = false;
    bool recalcNeeded = false;
    bool namesDirty = false;
    bool orderDirty = false;
    bool resultsStored = false;
    bool loading = false;
};

const Header& header();

// Puts the header and the register back to their state at start-up (no worksheet yet).
void resetWorksheetState();

// ---- Header changes. Shape and defaults: the loaders and the structural commands.
void setLineCount(int lines);
void setColCount(int cols);
void setDefaultFormat(int kind, int decimals);
// The flag alone (display.h's setShowValues also redraws).
void setValuesShown(bool shown);
void setFileName(std::string_view name);
template <int C>
void setFileName(const PString<C>& name) { setFileName(name.view()); }

// ---- Change flags (see Header for who sets and clears each).
void setChanged(bool on);
void setRecalcNeeded(bool on);
void setNamesDirty(bool on);
void setOrderDirty(bool on);
void setResultsStored(bool on);
void setLoading(bool on);
// Cells were moved or sorted: changed, orderDirty, recalcNeeded and namesDirty all set.
void markCellsMoved();

}  // namespace sheet
