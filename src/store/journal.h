// Journal (DB): the history of one worksheet or table view, step by step, for undo and redo.
//
// A step is all that one change of the user's changed: the keys of one command (a typed entry, a
// MODIFY command, an import), a paste, a whole macro run. While a step is open the places the model
// and the tables write through note what they held before (cell store words, cell records changed in
// place, the worksheet's shape, a whole worksheet replaced, table cells, a table's col width), so that a
// step costs what it changed, not a copy of the worksheet. Undoing or redoing a step exchanges each
// entry's bytes with what its place holds now, walking the entries backwards to undo and forwards to
// redo: the entry then holds the other state, and one copy serves both directions.
//
// Invariants: steps[0..applied) are in effect, steps[applied..) are the redo steps; the open step, once
// it holds a change, has discarded the redo steps. The history's memory (the steps' entry buffers, on
// the heap, never in the arena, so that the worksheet never loses memory to it) stays within the memory
// limit, and the committed steps within the step limit: the oldest steps go first, and a step that
// cannot be kept at all clears the history, while the change itself always goes on.
//
// The changed flags follow the history: a save point is the state (a count of applied steps) in which
// the worksheet, or a table, was last written to its file; after undo or redo a thing counts as changed
// when a step between its save point and the present touched it. A save point that no undo can reach
// any more is NEVER: the thing stays changed.
//
// Nothing here reaches a file, and the history is gone with the turn of the main loop.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/arena.h"

namespace journal {

// What an entry holds: the bytes of its place before the change (after an undo, those after it).
enum class Kind : uint8_t {
    CELL_WORD = 1,   // the model: a cell store word; key: plane << 16 | index; 4 bytes
    RECORD,          // the model: a cell record changed in place; key: its handle; its bytes
    SHAPE,           // the model: the line and col counts; key 0
    DEFAULT_FORMAT,  // the model: the global default format; key 0
    WORKSHEET,       // the model: a whole worksheet replaced by a new one (a reformatting load); key 0
    TABLE_CELL,      // the store: a table cell; key: its cell number; 8 bytes
    TABLE_WIDTH,     // the store: a table's minimum col width; key: the table record's handle; 2 bytes
};
constexpr int MAX_PAYLOAD = 240;

// ---- The history's life.

// A fresh program: no history, the default memory limit.
void reset();
// The most memory the history's entries take (the program gives it the arena's size).
void setMemoryLimit(size_t bytes);
// A worksheet or view is being edited from now on: an empty history of at most `steps` steps (0: none is
// kept at all) whose save point is now, unless the worksheet already has unsaved changes.
void start(bool worksheetChanged, int steps);
// The worksheet or view is left: the history is gone, an open step with it.
void stop();
// A new worksheet was read in the middle of the history (a load): everything before is gone, an open
// step goes on from the state loaded, which is the worksheet's save point.
void restart(bool worksheetChanged);
bool active();

// ---- Steps.

// Opens the step of the next keys; (line, col) is the cursor, where the change is when it touched no
// cell. Nothing when a step is open or no history is kept.
void openStep(int line, int col);
// Ends the open step: kept when it changed something, else forgotten.
void closeStep();
bool stepOpen();
// The open step holds a change (or lost its entries for want of memory).
bool stepChanged();
// What the open step is called when it is undone ("delete lines 5-9"); the first name given stays.
void nameStep(std::string_view label);

// Entries are taken: a step is open and no pause is on.
bool recording();
// Notes the bytes a place holds before a change to it (recording() must hold).
void note(Kind kind, uint32_t key, const void* bytes, int length);
// The change touched the worksheet's cell at (line, col); (0, 0): the worksheet but no cell. The step's
// place is its top-left cell. value: it changed a value (a cell, not only a width or a format), so that
// a recalculation is due once the step is undone or redone; table cells noted count so by themselves.
void touchWorksheet(int line, int col, bool value);
// A table is about to be written; wasModified: it had unsaved changes before.
void touchTable(Handle table, bool wasModified);
// The open step replaced the whole worksheet: what it changes further needs no entries, since undoing
// the step puts the old worksheet back whole and redoing it the new one.
void worksheetReplaced();
bool worksheetWasReplaced();

// While one lives, changes are no part of any step and need no entries: they undo themselves (a save
// threading its chains through the cells) or are undo and redo at work.
class Pause {
  public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
};

// While one lives, a recalculation runs: by itself it is no step. Its table writes join the open step
// when that already holds a change (the recalculation an entry caused); otherwise they belong to no
// step, and the tables they write stay changed.
class Recalculation {
  public:
    Recalculation();
    ~Recalculation();
    Recalculation(const Recalculation&) = delete;
    Recalculation& operator=(const Recalculation&) = delete;
};

// ---- Save points.

// The worksheet's file now holds the worksheet as it stands (a save).
void worksheetSaved();
// The table's file now holds it (a dbsave).
void tableSaved(Handle table);

// ---- Undo and redo.

struct StepInfo {
    std::string_view label;  // valid until the history changes
    int line = 0;            // where the change was
    int col = 0;
    bool cellPlace = false;  // (line, col) is a cell the step changed, else the cursor when it began
    bool worksheet = false;  // it changed the worksheet
    bool tables = false;     // it changed table cells or a table's width
    bool values = false;     // it changed a cell's value or a table cell: formulas may read them
    bool replaced = false;   // it replaced the whole worksheet
};
bool canUndo();
bool canRedo();
// Exchanges one entry of the model with the state; bytes are the entry's own, to be exchanged in place.
using Exchange = void (*)(Kind kind, uint32_t key, uint8_t* bytes, int length);
// Undoes the last step in effect (redoes the first undone one): walks its entries backwards (forwards),
// exchanging the store's own here and the model's through exchange, then moves the save points' present
// and gives every table it wrote its changed flag again. The step must exist (canUndo, canRedo).
StepInfo undo(Exchange exchange);
StepInfo redo(Exchange exchange);
// After an undo or a redo: the worksheet differs from its file.
bool worksheetChanged();

// ---- For tests and benchmarks.
int stepCount();
int appliedCount();
size_t bytesUsed();
// The memory of the last step kept.
size_t lastStepBytes();

}  // namespace journal
