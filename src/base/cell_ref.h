// The cell reference record (TB): a position in prompts, block corners and formula references.
#pragma once
#include <cstdint>

namespace sheet {

// Bits of refFlags.
constexpr uint16_t REF_LINE_RELATIVE = 0x80;
constexpr uint16_t REF_COL_RELATIVE = 0x40;
constexpr uint16_t REF_BLOCK = 0x20;
constexpr uint16_t REF_INVALID = 0x10;

// Six bytes as stored in formula keys: refFlags, line, col, each a 16-bit little-endian word. A relative
// part holds a signed offset from the owning cell.
struct CellRef {
    uint16_t refFlags = 0;
    int16_t line = 0;
    int16_t col = 0;

    bool lineRelative() const { return refFlags & REF_LINE_RELATIVE; }
    bool colRelative() const { return refFlags & REF_COL_RELATIVE; }
    bool invalid() const { return refFlags & REF_INVALID; }
    bool operator==(const CellRef&) const = default;
};
static_assert(sizeof(CellRef) == 6, "a cell reference is six bytes");

// The absolute position of a reference owned by the cell at (line0, col0); flags keep only BLOCK and
// INVALID.
inline CellRef resolveRef(CellRef r, int line0, int col0) {
    if (r.lineRelative()) r.line = int16_t(r.line + line0);
    if (r.colRelative()) r.col = int16_t(r.col + col0);
    r.refFlags &= uint16_t(REF_BLOCK | REF_INVALID);
    return r;
}

// Encodes an absolute position for the owning cell at (line0, col0) with the given relative bits.
inline CellRef encodeRef(CellRef absolute, uint16_t relativeBits, int line0, int col0) {
    CellRef r = absolute;
    r.refFlags = uint16_t((absolute.refFlags & (REF_BLOCK | REF_INVALID)) | relativeBits);
    if (r.lineRelative()) r.line = int16_t(absolute.line - line0);
    if (r.colRelative()) r.col = int16_t(absolute.col - col0);
    return r;
}

}  // namespace sheet
