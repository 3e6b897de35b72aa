// Evaluator (EV): the 30-slot value stack, the operations of the code and the storing of results.
//
// The code comes from the string dictionary, so it is checked as it runs: an operand that would reach
// past the code's end, an operation short of operands, or a reference list that runs out all end the
// run with the error result, as an unknown operation byte does.
#include "formula/evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/cell_flags.h"
#include "base/check.h"
#include "base/values.h"
#include "formula/eval_stack.h"
#include "formula/function_table.h"
#include "formula/table_access.h"
#include "sheet/cell_values.h"
#include "sheet/formula_code.h"
#include "sheet/history.h"
#include "sheet/worksheet.h"
#include "store/dictionary.h"
#include "store/journal.h"

namespace formula {

namespace {

constexpr int TABLE_NESTING = 10;

// The formula cell being evaluated and the run of its code. loadFormulaContext sets the cell, its
// record, code and references; evaluateFormula starts the run from an empty stack.
struct EvalState {
    StackSlot stack[STACK_SLOTS + 1];  // slots 1..30
    int top = 0;

    int line0 = 0;
    int col0 = 0;
    sheet::FormulaRecord* record = nullptr;
    const uint8_t* code = nullptr;
    int codeLength = 0;
    RefList refs;
    int refIndex = 0;
    // The entry refs were decoded from, and the arena's release count then: copies of a formula share
    // one entry, and recalculation meets them one after the other.
    Handle refsEntry = 0;
    uint32_t refsReleases = 0;
    int tableArgs[TABLE_NESTING] = {0};
    int tableDepth = 0;
    bool fetched = false;
    uint16_t lastKind = 0;

    bool tableWritesEnabled = false;
    int evaluating = 0;  // evaluateFormula is running
    // Cleared by a run that read anything but its code, its references and the cells of its blocks:
    // a table, or a function that is not repeatable.
    bool repeatable = true;

    void reset() { *this = EvalState(); }
};

EvalState ev;

bool push() {
    if (ev.top >= STACK_SLOTS) return false;
    ++ev.top;
    return true;
}

// The next reference resolved against the formula cell; `invalid` when it is marked so or points
// outside the worksheet.
bool takeRef(sheet::CellRef& at, bool& invalid) {
    if (ev.refIndex >= ev.refs.count) return false;
    sheet::CellRef r = ev.refs.refs[ev.refIndex++];
    at = sheet::resolveRef(r, ev.line0, ev.col0);
    const sheet::Header& h = sheet::header();
    invalid = r.invalid() || at.line < 1 || at.line > h.lineCount || at.col < 1 || at.col > h.colCount;
    return true;
}

bool pushReference(bool asText) {
    sheet::CellRef at;
    bool invalid = false;
    if (!takeRef(at, invalid) || !push()) return false;
    StackSlot& s = ev.stack[ev.top];
    if (invalid) {
        s.number = values::UNDEFINED;
        s.text = values::ERROR_TEXT;
        return true;
    }
    if (asText) {
        s.text = sheet::shownCell(at.line, at.col).text;
    } else {
        s.number = sheet::referencedNumber(at.line, at.col);
    }
    return true;
}

bool arithmetic(uint8_t op) {
    if (ev.top < 2) return false;
    double& a = ev.stack[ev.top - 1].number;
    double b = ev.stack[ev.top].number;
    switch (op) {
        case OP_ADD: a = a + b; break;
        case OP_SUB: a = a - b; break;
        case OP_MUL: a = a * b; break;
        case OP_DIV: a = a / b; break;
        case OP_POWER: a = power(a, b); break;
    }
    --ev.top;
    return true;
}

[[gnu::noinline]] bool comparison(uint8_t op, uint8_t kind) {
    if (ev.top < 2) return false;
    StackSlot& a = ev.stack[ev.top - 1];
    StackSlot& b = ev.stack[ev.top];
    values::Relation rel = values::Relation::EQ;
    switch (op) {
        case OP_LT: rel = values::Relation::LT; break;
        case OP_EQ: rel = values::Relation::EQ; break;
        case OP_GT: rel = values::Relation::GT; break;
        case OP_GE: rel = values::Relation::GE; break;
        case OP_LE: rel = values::Relation::LE; break;
        case OP_NE: rel = values::Relation::NE; break;
    }
    bool truth;
    if (kind == KIND_NUMBER) {
        truth = values::compare(a.number, b.number, rel);
    } else if (kind == KIND_TEXT) {
        text::trimRight(a.text);
        text::trimRight(b.text);
        int c = text::plainCompare(a.text.view(), b.text.view());
        switch (rel) {
            case values::Relation::LT: truth = c < 0; break;
            case values::Relation::EQ: truth = c == 0; break;
            case values::Relation::GT: truth = c > 0; break;
            case values::Relation::GE: truth = c >= 0; break;
            case values::Relation::LE: truth = c <= 0; break;
            default: truth = c != 0; break;
        }
    } else {
        return false;
    }
    a.truth = truth;
    --ev.top;
    return true;
}

[[gnu::noinline]] bool callFunction(uint8_t fn) {
    const FunctionEntry* e = functionByCode(fn);
    if (!e) return false;
    if (!repeatable(fn)) ev.repeatable = false;
    int k = stackArgumentCount(*e);
    if (ev.top < k) return false;
    int base;
    if (k == 0) {
        if (!push()) return false;
        base = ev.top;
    } else {
        base = ev.top - k + 1;
    }
    PLEXO_ASSERT(base >= 1 && base <= ev.top && ev.top <= STACK_SLOTS);
    const StackSlot* a = &ev.stack[base];
    StackSlot& r = ev.stack[base];
    Outcome o = functions::mathematics(fn, a, r);
    if (o == Outcome::UNKNOWN) o = functions::text(fn, a, r);
    if (o == Outcome::UNKNOWN) o = functions::finance(fn, a, r);
    if (o == Outcome::UNKNOWN) o = functions::dates(fn, a, r);
    if (o == Outcome::UNKNOWN) o = functions::cells(fn, a, r);
    if (o == Outcome::UNKNOWN) o = functions::dimensions(fn, a, r);
    if (o != Outcome::DONE) return false;
    ev.top = base;
    return true;
}

// "}" kind ["S"]: the innermost table reference is complete; pc is at the kind byte.
[[gnu::noinline]] bool tableAccess(int& pc) {
    if (pc >= ev.codeLength || ev.tableDepth == 0) return false;
    ev.repeatable = false;
    uint8_t kind = ev.code[pc++];
    if (kind != KIND_NUMBER && kind != KIND_TEXT) return false;
    bool store = pc < ev.codeLength && ev.code[pc] == OP_STORE;
    if (store) ++pc;
    PLEXO_ASSERT(ev.tableDepth <= TABLE_NESTING);
    int m = ev.tableArgs[--ev.tableDepth];
    if (m > ev.top) return false;

    // A reference without a table name or with more than 8 element names is a failed read.
    bool wellFormed = m >= 1 && m <= 9;
    TableKey key;
    if (m == 0) {
        if (!push()) return false;
    } else {
        int base = ev.top - m + 1;
        if (wellFormed) {
            key.table = ev.stack[base].text;  // cut to 8 characters
            key.keyCount = m - 1;
            for (int i = 0; i < key.keyCount; ++i) key.keys[i] = ev.stack[base + 1 + i].text;
        }
        ev.top = base;
    }

    if (store && wellFormed && ev.top == 2) {
        --ev.top;
        if (kind == KIND_NUMBER) {
            // Only a number that compares equal to itself is written.
            double v = ev.stack[ev.top].number;
            if (!values::isUndefined(v) && ev.tableWritesEnabled && !writeTableNumber(key, v)) return false;
        } else if (ev.tableWritesEnabled && !writeTableText(key, ev.stack[ev.top].text)) {
            return false;
        }
        return true;
    }

    TableRead result;
    if (wellFormed) {
        // A failed read has put the failure value into the result, which is what the formula shows.
        if (kind == KIND_NUMBER)
            (void)readTableNumber(key, result);
        else
            (void)readTableText(key, result);
    } else {
        result.number = values::UNDEFINED;
        result.text = values::ERROR_TEXT;
        result.kind = cell_flags::INPUT;
    }
    if (kind == KIND_NUMBER) {
        ev.stack[ev.top].number = result.number;
        ev.fetched = true;
        ev.lastKind = result.kind;
    } else {
        ev.stack[ev.top].text = result.text;
    }
    return true;
}

// Executes the code; true with the result in the top slot when "h" was reached.
bool run() {
    int pc = 0;
    for (;;) {
        // Every operation checks its operands against the code's end and the stack's depth before it
        // takes them, so neither can have been overrun here.
        PLEXO_ASSERT(pc >= 0 && pc <= ev.codeLength);
        PLEXO_ASSERT(ev.top >= 0 && ev.top <= STACK_SLOTS);
        if (pc >= ev.codeLength) return false;
        uint8_t op = ev.code[pc++];
        switch (op) {
            case OP_NUMBER:
                if (pc + 8 > ev.codeLength || !push()) return false;
                ev.stack[ev.top].number = numberAt(ev.code, pc);
                pc += 8;
                break;
            case OP_TEXT: {
                if (pc >= ev.codeLength) return false;
                int n = ev.code[pc];
                if (n > TEXT_CAPACITY || pc + 1 + n > ev.codeLength || !push()) return false;
                ev.stack[ev.top].text.assign(
                    std::string_view(reinterpret_cast<const char*>(ev.code + pc + 1), size_t(n)));
                pc += 1 + n;
                break;
            }
            case OP_NUM_REF:
            case OP_TEXT_REF:
                if (!pushReference(op == OP_TEXT_REF)) return false;
                break;
            case OP_ADD:
            case OP_SUB:
            case OP_MUL:
            case OP_DIV:
            case OP_POWER:
                if (!arithmetic(op)) return false;
                break;
            case OP_NEGATE:
                if (ev.top < 1) return false;
                ev.stack[ev.top].number = -ev.stack[ev.top].number;
                break;
            case OP_CONCAT: {
                if (ev.top < 2) return false;
                ValueText& a = ev.stack[ev.top - 1].text;
                const ValueText& b = ev.stack[ev.top].text;
                if (a.length() + b.length() > TEXT_CAPACITY) return false;
                a.append(b.view());
                --ev.top;
                break;
            }
            case OP_LT:
            case OP_EQ:
            case OP_GT:
            case OP_GE:
            case OP_LE:
            case OP_NE:
                if (pc >= ev.codeLength || !comparison(op, ev.code[pc])) return false;
                ++pc;
                break;
            case OP_AND:
            case OP_OR:
                if (ev.top < 2) return false;
                if (op == OP_AND)
                    ev.stack[ev.top - 1].truth = ev.stack[ev.top - 1].truth && ev.stack[ev.top].truth;
                else
                    ev.stack[ev.top - 1].truth = ev.stack[ev.top - 1].truth || ev.stack[ev.top].truth;
                --ev.top;
                break;
            case OP_NOT:
                if (ev.top < 1) return false;
                ev.stack[ev.top].truth = !ev.stack[ev.top].truth;
                break;
            case OP_FUNCTION:
                if (pc >= ev.codeLength || !callFunction(ev.code[pc])) return false;
                ++pc;
                break;
            case OP_TABLE_BEGIN:
                if (ev.tableDepth >= TABLE_NESTING) return false;
                ev.tableArgs[ev.tableDepth++] = 0;
                break;
            case OP_TABLE_ARG:
                if (ev.tableDepth == 0) return false;
                ++ev.tableArgs[ev.tableDepth - 1];
                break;
            case OP_TABLE_END:
                if (!tableAccess(pc)) return false;
                break;
            case OP_END:
                return ev.top >= 1;
            default:
                return false;
        }
    }
}

bool storeResult(const StackSlot& s) {
    if (ev.record->flags & cell_flags::STRING)
        return sheet::storeTextResult(*ev.record, s.text.view()) == sheet::StoreOutcome::STORED;
    sheet::storeNumberResult(*ev.record, s.number);
    if (ev.fetched) {
        // A cell showing a plain table number can take typed values.
        if (ev.lastKind & cell_flags::INPUT)
            ev.record->flags |= cell_flags::INPUT;
        else
            ev.record->flags &= uint16_t(~cell_flags::INPUT);
    }
    return true;
}

void storeError() {
    // Without room even for the error text the cell keeps its last result.
    if (ev.record->flags & cell_flags::STRING) (void)sheet::storeTextResult(*ev.record, values::ERROR_TEXT);
    else sheet::storeNumberResult(*ev.record, values::UNDEFINED);
}

}  // namespace

namespace {

// The extended logarithm of the base taken last: the powers of one rate in a line (pv, fv and paymt of
// it, npv over its periods) share it.
struct LogarithmMemo {
    uint64_t x = 0;
    long double ln = 0;
    bool used = false;
};
LogarithmMemo logarithmMemo;

long double logarithm(double x) {
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof x);
    if (!logarithmMemo.used || logarithmMemo.x != bits)
        logarithmMemo = {bits, std::log(static_cast<long double>(x)), true};
    return logarithmMemo.ln;
}

// exp(y ln x) with the intermediate results in long double, as "^" is specified, its special values
// included (0^0 and 1^inf are not-a-numbers, an undefined base stays undefined); a negative x with a
// whole y takes its sign from the parity of y.
double powerThroughLogarithm(double x, double y) {
    if (x < 0 && std::isfinite(y) && std::trunc(y) == y) {
        const long double magnitude = std::exp(static_cast<long double>(y) * logarithm(-x));
        return double(std::fmod(y, 2.0) != 0 ? -magnitude : magnitude);
    }
    return double(std::exp(static_cast<long double>(y) * logarithm(x)));
}

// The powers asked last, by the bits of base and exponent. A worksheet raises the same rate to the same
// periods in line after line (pv, paymt, fv, npv), and the extended logarithm and exponential are most of
// such a formula's time; pow's nearer power would differ from the specified one in the last bit of one
// power in a few hundred. Direct-mapped; an entry counts once it holds a result.
struct PowerMemo {
    uint64_t x = 0, y = 0;
    double result = 0;
    bool used = false;
};
constexpr int POWER_MEMO_BITS = 8;
PowerMemo powerMemo[1 << POWER_MEMO_BITS];

}  // namespace

double power(double x, double y) {
    uint64_t xBits, yBits;
    std::memcpy(&xBits, &x, sizeof x);
    std::memcpy(&yBits, &y, sizeof y);
    PowerMemo& m =
        powerMemo[(xBits * 0x9E3779B97F4A7C15u ^ yBits * 0xC2B2AE3D27D4EB4Fu) >> (64 - POWER_MEMO_BITS)];
    if (m.used && m.x == xBits && m.y == yBits) return m.result;
    m = {xBits, yBits, powerThroughLogarithm(x, y), true};
    return m.result;
}

void resetEvaluator() {
    ev.reset();
    functions::resetRandom();
}

void setTableWrites(bool enabled) { ev.tableWritesEnabled = enabled; }

void startRepeatCheck() { ev.repeatable = true; }
bool runsRepeatable() { return ev.repeatable; }
bool tableWritesEnabled() { return ev.tableWritesEnabled; }

int evalLine() { return ev.line0; }
int evalCol() { return ev.col0; }

bool takeBlock(Block& b) {
    if (ev.refIndex >= ev.refs.count) return false;
    bool corner = ev.refs.refs[ev.refIndex].refFlags & sheet::REF_BLOCK;
    sheet::CellRef first, second;
    bool invalid1 = false, invalid2 = false;
    if (!takeRef(first, invalid1)) return false;
    second = first;
    if (corner && !takeRef(second, invalid2)) return false;
    b.invalid = invalid1 || invalid2;
    b.line1 = std::min(first.line, second.line);
    b.line2 = std::max(first.line, second.line);
    b.col1 = std::min(first.col, second.col);
    b.col2 = std::max(first.col, second.col);
    return true;
}

bool loadFormulaContext(int line, int col) {
    ev.record = nullptr;
    Handle word = sheet::cellWord(line, col);
    if (word == 0) return false;
    uint16_t flags;
    std::memcpy(&flags, arena::ptr(word), sizeof flags);
    if (!(flags & cell_flags::FORMULA)) return false;
    loadFormulaRecord(line, col, sheet::formulaRecord(word));
    return true;
}

void loadFormulaRecord(int line, int col, sheet::FormulaRecord* record) {
    ev.record = record;
    Handle entry = record->formula;
    sheet::FormulaCode c = sheet::formulaCode(entry);
    ev.code = c.bytes;
    ev.codeLength = c.length;
    // A damaged entry may claim more references than a formula can hold; the code then runs out of them.
    if (entry != ev.refsEntry || arena::releaseCount() != ev.refsReleases) {
        ev.refs.count = sheet::formulaRefs(entry, ev.refs.refs, MAX_REFS);
        ev.refsEntry = entry;
        ev.refsReleases = arena::releaseCount();
    }
    ev.line0 = line;
    ev.col0 = col;
}

void evaluateFormula(bool pushOwnValue) {
    if (!ev.record) return;
    // The table references' messages are shown once per cell: each cell of a recalculation may show
    // its own.
    clearTableMessages();
    struct Evaluating {
        Evaluating() { ++ev.evaluating; }
        ~Evaluating() { --ev.evaluating; }
    } guard;
    ev.top = 0;
    ev.refIndex = 0;
    ev.tableDepth = 0;
    ev.fetched = false;
    ev.lastKind = 0;
    bool ok = true;
    if (pushOwnValue) {
        const bool pushed = push();  // the stack is empty, so the first slot is always free
        PLEXO_ASSERT(pushed);
        if (ev.record->flags & cell_flags::STRING) {
            Handle h = ev.record->result.text;
            ev.stack[ev.top].text.assign(h ? dictionary::key(h) : std::string_view());
        } else {
            ev.stack[ev.top].number = ev.record->result.value;
        }
    }
    // A result that changes within a step of the history is part of it (asked only then: a recalculation
    // mostly stores what the cell held).
    const sheet::FormulaRecord before = *ev.record;
    ok = run() && storeResult(ev.stack[ev.top]);
    if (!ok) storeError();
    if ((before.flags != ev.record->flags ||
         std::memcmp(&before.result, &ev.record->result, sizeof before.result) != 0) &&
        journal::recording())
        sheet::noteFormulaResult(ev.line0, ev.col0, ev.record, &before, int(sizeof before));
}

bool evaluating() { return ev.evaluating > 0; }

void evaluateCell(int line, int col, bool allowStoreOfOwnValue) {
    if (!loadFormulaContext(line, col)) return;
    evaluateFormula(allowStoreOfOwnValue && (ev.record->flags & cell_flags::INPUT));
}

}  // namespace formula
