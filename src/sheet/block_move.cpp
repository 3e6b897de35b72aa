// Block move (DO): the primitive of every structural change, the rewriting of formula references, and
// inserting, deleting and moving lines and cols.
#include "sheet/block_move.h"

#include <algorithm>
#include <cstring>

#include "base/cell_flags.h"
#include "sheet/cell_register_internal.h"
#include "sheet/formula_code.h"
#include "sheet/history_internal.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/journal.h"

namespace sheet {
namespace {

bool inside(const Block& b, int line, int col) {
    return line >= b.line1 && line <= b.line2 && col >= b.col1 && col <= b.col2;
}

// What one move does to positions.
struct MoveMap {
    Block source;
    Block dest;
    int deltaLine;
    int deltaCol;
    // A reference that ends beyond these is invalid. A deletion passes the counts that remain, so that a
    // reference into deleted lines that nothing moved over still loses its target.
    int lastLine;
    int lastCol;
};

// The reference r of the formula that stood at (oldLine, oldCol) and now stands at (newLine, newCol).
CellRef movedRef(const MoveMap& m, CellRef r, int oldLine, int oldCol, int newLine, int newCol) {
    CellRef a = resolveRef(r, oldLine, oldCol);
    int line = a.line, col = a.col;
    // The source check wins: a cell of the source that the destination covers has moved, not been lost.
    if (inside(m.source, line, col)) {
        line += m.deltaLine;
        col += m.deltaCol;
    } else if (inside(m.dest, line, col)) {
        line = 0;
        col = 0;
    }
    a.line = int16_t(line);
    a.col = int16_t(col);
    CellRef out = encodeRef(a, uint16_t(r.refFlags & (REF_LINE_RELATIVE | REF_COL_RELATIVE)), newLine, newCol);
    if (line < 1 || line > m.lastLine || col < 1 || col > m.lastCol) out.refFlags |= REF_INVALID;
    return out;
}

// The last formula entry rewritten during one move, with its references as stored and as last
// rewritten, and the entry those made. A block of copied formulas shares one entry and most of them
// rewrite alike, so that the key is composed and looked up once rather than once per cell. Entries
// never change while the worksheet lives; the cache is emptied at the start of every move.
struct RewriteCache {
    Handle entry = 0;
    int refCount = 0;
    CellRef stored[formula::MAX_REFS];
    Handle rewrittenEntry = 0;
    CellRef rewritten[formula::MAX_REFS];
};
RewriteCache cache;

// Rewrites the references of the formula cell `word` now at (line, col), which stood at (oldLine,
// oldCol). The formula is stored again only when one of them changed; the new key keeps its text and
// code.
void rewriteFormula(const MoveMap& m, Handle word, int oldLine, int oldCol, int line, int col) {
    FormulaRecord* rec = formulaRecord(word);
    Handle entry = rec->formula;
    if (entry != cache.entry) {
        cache.entry = entry;
        cache.refCount = std::min(formulaRefCount(entry), formula::MAX_REFS);
        for (int i = 0; i < cache.refCount; ++i) cache.stored[i] = formulaRef(entry, i);
        cache.rewrittenEntry = 0;
    }
    int n = cache.refCount;
    if (n == 0) return;
    CellRef refs[formula::MAX_REFS];
    bool differs = false;
    for (int i = 0; i < n; ++i) {
        refs[i] = movedRef(m, cache.stored[i], oldLine, oldCol, line, col);
        differs = differs || !(refs[i] == cache.stored[i]);
    }
    if (!differs) return;
    if (cache.rewrittenEntry != 0 && std::equal(refs, refs + n, cache.rewritten)) {
        // The same key as the cell before: its entry, as storing the key again would find it.
        history::noteRecord(word, sizeof(FormulaRecord), line, col);
        rec->formula = cache.rewrittenEntry;
        return;
    }
    moveTo(line, col);
    setCurFlags(rec->flags);
    // Without memory for the new key the formula keeps its old references; the store says nothing.
    if (storeFormulaWithRefs(entry, refs, n) != StoreOutcome::STORED) return;
    cache.rewrittenEntry = rec->formula;
    std::copy(refs, refs + n, cache.rewritten);
}

// Makes sure that every destination slot that will receive a cell has its nodes in the cell store, so
// that the move itself cannot drop a cell half-way. A node is made by writing a non-zero word and
// taking it back; nodes stay once made. False when the store has no room.
bool makeRoom(const MoveMap& m) {
    // The words written here are taken back at once: no part of the step.
    journal::Pause unrecorded;
    const Block& s = m.source;
    for (int col = s.col1; col <= s.col2; ++col) {
        int plane = col + m.deltaCol + 2;
        for (int line = cellStoreNextIndex(col + 2, s.line1); line >= 0 && line <= s.line2;
             line = cellStoreNextIndex(col + 2, line + 1)) {
            int destLine = line + m.deltaLine;
            if (cellStoreRead(plane, destLine) != 0) continue;
            if (!cellStoreWrite(plane, destLine, 1)) return false;
            (void)cellStoreWrite(plane, destLine, 0);  // the path exists now: this write cannot fail
        }
    }
    return true;
}

// Moves one cell and rewrites its formula for its new place.
void moveCell(const MoveMap& m, int line, int col) {
    int destLine = line + m.deltaLine, destCol = col + m.deltaCol;
    Handle word = cellWord(line, col);
    // Emptying needs no nodes, and makeRoom made the destination's.
    (void)setCellWord(line, col, 0);
    (void)setCellWord(destLine, destCol, word);
    if (word != 0 && (flagsOf(word) & cell_flags::FORMULA)) rewriteFormula(m, word, line, col, destLine, destCol);
}

constexpr MoveResult DONE{MoveOutcome::DONE};
constexpr MoveResult BAD_RANGE{MoveOutcome::BAD_RANGE};
constexpr MoveResult NO_ROOM{MoveOutcome::NO_ROOM};

// The block move with the bounds a reference must stay inside.
MoveResult moveCells(Block source, int destLine, int destCol, int lastLine, int lastCol) {
    MoveMap m;
    m.source = source;
    m.dest = Block{destLine, destCol, destLine + source.line2 - source.line1, destCol + source.col2 - source.col1};
    m.deltaLine = destLine - source.line1;
    m.deltaCol = destCol - source.col1;
    m.lastLine = lastLine;
    m.lastCol = lastCol;
    cache = RewriteCache{};
    bool empty = source.line1 > source.line2 || source.col1 > source.col2;
    if (!empty) {
        if (!makeRoom(m)) return NO_ROOM;
        // Lines from the far end when moving down, cols from the far end when moving right: a source
        // cell is always taken before anything lands on it.
        bool down = destLine >= source.line1, right = destCol >= source.col1;
        for (int i = 0; i <= source.line2 - source.line1; ++i) {
            int line = down ? source.line2 - i : source.line1 + i;
            for (int j = 0; j <= source.col2 - source.col1; ++j) {
                moveCell(m, line, right ? source.col2 - j : source.col1 + j);
            }
        }
    }
    markCellsMoved();
    // Every other formula: its own position stays, its references may point into the moved area. The
    // cells of the destination were rewritten as they moved; each col's plane is walked around them,
    // since the rewriting of one formula does not depend on another.
    for (int col = 1; col <= header().colCount; ++col) {
        bool crosses = col >= m.dest.col1 && col <= m.dest.col2;
        for (int line = cellStoreNextIndex(col + 2, 1); line >= 1 && line <= header().lineCount;
             line = cellStoreNextIndex(col + 2, line + 1)) {
            if (crosses && line >= m.dest.line1 && line <= m.dest.line2) {
                line = m.dest.line2;
                continue;
            }
            Handle word = cellWord(line, col);
            if (flagsOf(word) & cell_flags::FORMULA) rewriteFormula(m, word, line, col, line, col);
        }
    }
    return DONE;
}

// Empties the cells of lines firstLine..lastLine in cols firstCol..lastCol, visiting only those that hold
// something.
void eraseArea(int firstLine, int lastLine, int firstCol, int lastCol) {
    for (int col = firstCol; col <= lastCol; ++col) {
        for (int line = cellStoreNextIndex(col + 2, firstLine); line >= 0 && line <= lastLine;
             line = cellStoreNextIndex(col + 2, line + 1)) {
            eraseCell(line, col);
        }
    }
}

Block ordered(Block b) {
    if (b.line1 > b.line2) std::swap(b.line1, b.line2);
    if (b.col1 > b.col2) std::swap(b.col1, b.col2);
    return b;
}

}  // namespace

void resetBlockMove() { cache = RewriteCache{}; }

MoveResult moveBlock(Block source, int destLine, int destCol) {
    return moveCells(source, destLine, destCol, header().lineCount, header().colCount);
}

MoveResult insertLines(int count, int after) {
    if (count < 1 || after < 0 || after > header().lineCount) return BAD_RANGE;
    if (header().lineCount + count > maxLines()) return MoveResult{MoveOutcome::TOO_MANY_LINES};
    int old = header().lineCount;
    setLineCount(old + count);
    MoveResult r = moveCells(Block{after + 1, 1, old, header().colCount}, after + 1 + count, 1, header().lineCount, header().colCount);
    if (!r) {
        setLineCount(old);
        return r;
    }
    return DONE;
}

MoveResult insertCols(int count, int after) {
    if (count < 1 || after < 0 || after > header().colCount) return BAD_RANGE;
    if (header().colCount + count > maxCols()) return MoveResult{MoveOutcome::TOO_MANY_COLS};
    int old = header().colCount;
    setColCount(old + count);
    // The settings of the new cols need room too: made before any cell moves, so that no col can end up
    // without a width.
    for (int c = old + 1; c <= old + count; ++c) {
        if (!setColumnWidth(c, DEFAULT_WIDTH) || !setColumnFormat(c, cell_flags::FORMAT_MASK)) {
            setColCount(old);
            return MoveResult{MoveOutcome::NO_ROOM};
        }
        (void)setColumnFormat(c, 0);  // the path exists now
    }
    MoveResult r = moveCells(Block{1, after + 1, header().lineCount, old}, 1, after + 1 + count, header().lineCount, header().colCount);
    if (!r) {
        setColCount(old);
        return r;
    }
    // Every col written below has its settings' nodes: the old cols from the worksheet, the new ones from
    // the reservation above.
    for (int c = old; c > after; --c) {
        (void)setColumnWidth(c + count, columnWidth(c));
        (void)setColumnFormat(c + count, columnFormat(c));
    }
    for (int c = after + 1; c <= after + count; ++c) {
        (void)setColumnWidth(c, DEFAULT_WIDTH);
        (void)setColumnFormat(c, 0);
    }
    recomputeColumnStarts();
    // Cell numbers depend on the col count, so the names index is wrong from here on.
    rebuildNamesIndex();
    return DONE;
}

MoveResult deleteLines(int line1, int line2) {
    if (line1 > line2) std::swap(line1, line2);
    if (line1 < 1 || line2 > header().lineCount) return BAD_RANGE;
    int old = header().lineCount;
    int remaining = old - (line2 - line1 + 1);
    if (MoveResult r = moveCells(Block{line2 + 1, 1, old, header().colCount}, line1, 1, remaining, header().colCount); !r) return r;
    // What lies below the remaining lines is either vacated or deleted; with every line deleted the one
    // line left is emptied too.
    eraseArea(std::max(remaining + 1, 1), old, 1, header().colCount);
    setLineCount(std::max(remaining, 1));
    return DONE;
}

MoveResult deleteCols(int col1, int col2) {
    if (col1 > col2) std::swap(col1, col2);
    if (col1 < 1 || col2 > header().colCount) return BAD_RANGE;
    int old = header().colCount;
    int count = col2 - col1 + 1;
    int remaining = old - count;
    if (MoveResult r = moveCells(Block{1, col2 + 1, header().lineCount, old}, 1, col1, header().lineCount, remaining); !r) return r;
    // The cols written to are old cols, whose settings' nodes exist.
    for (int c = col2 + 1; c <= old; ++c) {
        (void)setColumnWidth(c - count, columnWidth(c));
        (void)setColumnFormat(c - count, columnFormat(c));
    }
    eraseArea(1, header().lineCount, std::max(remaining + 1, 1), old);
    setColCount(std::max(remaining, 1));
    recomputeColumnStarts();
    rebuildNamesIndex();
    return DONE;
}

MoveResult moveLines(int line1, int line2, int after) {
    if (line1 > line2) std::swap(line1, line2);
    if (line1 < 1 || line2 > header().lineCount || after < 0 || after > header().lineCount) return BAD_RANGE;
    if (line1 <= after && after <= line2) return MoveResult{MoveOutcome::CANNOT_MOVE};
    int count = line2 - line1 + 1;
    if (MoveResult r = insertLines(count, after); !r) return r;
    if (line1 > after) {
        line1 += count;
        line2 += count;
    }
    if (MoveResult r = moveBlock(Block{line1, 1, line2, header().colCount}, after + 1, 1); !r) {
        // Take the room made for them away again. Should that fail too, blank lines are left over,
        // which loses no data.
        (void)deleteLines(after + 1, after + count);
        return r;
    }
    return deleteLines(line1, line2);
}

MoveResult moveBlockInside(Block source, int destLine, int destCol) {
    source = ordered(source);
    if (source.line1 < 1 || source.col1 < 1 || source.line2 > header().lineCount || source.col2 > header().colCount) return BAD_RANGE;
    int lastLine = destLine + source.line2 - source.line1;
    int lastCol = destCol + source.col2 - source.col1;
    if (destLine < 1 || destCol < 1 || lastLine > header().lineCount || lastCol > header().colCount) {
        return MoveResult{MoveOutcome::OUTSIDE};
    }
    return moveBlock(source, destLine, destCol);
}

}  // namespace sheet
