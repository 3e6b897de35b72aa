// Formula compiler (CO): a backtracking recursive-descent parser over the formula text.
//
// The parser reads one character ahead: `ch` is always the last character read, and it is also the last
// character of the placeholder text. Reading past the end yields ";" forever. Every alternative pushes a
// mark of the four counters (read position, code length, reference count, placeholder length); a
// mismatch restores the mark so the next alternative starts from the same place, a fatal error stops the
// whole compile where it stands. Every recursive cycle of the grammar holds a mark while it descends, so
// the 200-entry mark stack also bounds the depth of recursion.
//
// One Parser lives for one compile and writes straight into the result it was given; nothing survives
// the compile but that result.
#include "formula/compiler.h"

#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "base/cell_flags.h"
#include "base/check.h"
#include "formula/function_table.h"
#include "sheet/ref_text.h"
#include "sheet/worksheet.h"

namespace formula {

namespace {

constexpr int MARK_DEPTH = 200;
constexpr int MAX_NAME = 72;
constexpr int MAX_FUNCTION_NAME = 6;
constexpr int MAX_NUMBER_LITERAL = 20;
constexpr int MAX_TEXT_LITERAL = 72;

struct Mark {
    int pos;
    int codeLength;
    int refCount;
    int placeholderLength;
};

// Where a reference stands decides its placeholder and code.
enum class RefContext { NUMBER, TEXT, BLOCK };

struct Relation {
    const char* token;
    uint8_t code;
};
constexpr Relation NUMBER_RELATIONS[] = {{"<=", OP_LE}, {">=", OP_GE}, {"<>", OP_NE},
                                         {"=", OP_EQ},  {">", OP_GT},  {"<", OP_LT}};
constexpr Relation TEXT_RELATIONS[] = {{"@<=", OP_LE}, {"@>=", OP_GE}, {"@<>", OP_NE},
                                       {"@=", OP_EQ},  {"@>", OP_GT},  {"@<", OP_LT}};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c) || c == '$' || c == '%' || c == '.' || c == ':' || c == '_' || c == '`';
}

class Parser {
public:
    Parser(std::string_view source, int baseLine, int baseCol, CompiledFormula& out)
        : source(source), baseLine(baseLine), baseCol(baseCol), code(out.code), refs(out.refs),
          placeholder(out.placeholderText) {
        code.length = 0;
        refs.count = 0;
        placeholder.clear();
    }

    bool compileTop(PString<MAX_FORMULA_TEXT>& text, uint16_t& flags);
    int readPosition() const { return pos; }

private:
    using Rule = bool (Parser::*)();

    std::string_view source;  // the formula text, trailing blanks removed
    int baseLine;
    int baseCol;
    FormulaCode& code;
    RefList& refs;
    PlaceholderText& placeholder;

    Mark marks[MARK_DEPTH];
    int markDepth = 1;
    int pos = 0;  // characters read so far; ch is source[pos - 1]
    char ch = ';';
    bool fatal = false;

    char charAt(int p) const { return p >= 0 && p < int(source.size()) ? source[size_t(p)] : ';'; }

    // Fatal errors end the compile at once; every caller returns false as soon as it sees the flag.
    bool fail() {
        fatal = true;
        return false;
    }

    void readChar() {
        if (fatal) return;
        ch = charAt(pos);
        ++pos;
        if (placeholder.length() >= MAX_FORMULA_TEXT) {
            fail();
            return;
        }
        placeholder.append(ch);
    }

    void skipBlanks() {
        while (!fatal && ch == ' ') readChar();
    }

    bool pushMark() {
        if (markDepth >= MARK_DEPTH) return fail();
        marks[markDepth++] = {pos, code.length, refs.count, placeholder.length()};
        return true;
    }

    void popMark() {
        PLEXO_ASSERT(markDepth > 1);
        --markDepth;
    }

    // Discards everything produced since the innermost mark and pops it.
    void restoreMark() {
        PLEXO_ASSERT(markDepth > 1);
        const Mark& m = marks[--markDepth];
        pos = m.pos;
        code.length = m.codeLength;
        refs.count = m.refCount;
        placeholder.truncate(m.placeholderLength);
        ch = charAt(pos - 1);
        // The mark's last placeholder character was the current character; a reference parsed since may
        // have overwritten it with its placeholder.
        if (m.placeholderLength > 0) placeholder.set(m.placeholderLength, uint8_t(ch));
    }

    bool emit(uint8_t b) { return code.emit(b) || fail(); }
    bool emit(uint8_t a, uint8_t b) { return code.emit(a, b) || fail(); }

    bool matchToken(std::string_view token);
    bool readName(std::string& name);
    bool numberLiteral();
    bool textLiteral();
    bool reference(RefContext context);
    bool block();
    bool tableRef(uint8_t kind);
    bool functionCall(Section section);
    bool primary();
    bool unary();
    bool binaryLevel(Rule operand, std::initializer_list<std::pair<const char*, uint8_t>> operators);
    bool power() { return binaryLevel(&Parser::unary, {{"^", OP_POWER}}); }
    bool term() { return binaryLevel(&Parser::power, {{"*", OP_MUL}, {"/", OP_DIV}}); }
    bool numExpr() { return binaryLevel(&Parser::term, {{"+", OP_ADD}, {"-", OP_SUB}}); }
    bool textPrimary() {
        return reference(RefContext::TEXT) || tableRef(KIND_TEXT) || functionCall(Section::TEXT) || textLiteral();
    }
    bool textExpr() { return binaryLevel(&Parser::textPrimary, {{"|", OP_CONCAT}}); }
    bool comparisonOf(Rule operand, const Relation (&relations)[6], uint8_t kind);
    bool comparison() {
        return comparisonOf(&Parser::numExpr, NUMBER_RELATIONS, KIND_NUMBER) ||
               comparisonOf(&Parser::textExpr, TEXT_RELATIONS, KIND_TEXT);
    }
    bool negation();
    bool conjunct() { return binaryLevel(&Parser::negation, {{"&", OP_AND}}); }
    bool logical() { return binaryLevel(&Parser::conjunct, {{"%", OP_OR}}); }
    bool storeTail(uint8_t kind);
};

// A keyword or operator: blanks, then the characters one by one.
bool Parser::matchToken(std::string_view token) {
    if (!pushMark()) return false;
    skipBlanks();
    for (char c : token) {
        if (fatal) return false;
        if (ch != c) {
            restoreMark();
            return false;
        }
        readChar();
    }
    if (fatal) return false;
    popMark();
    return true;
}

// A name folded to lower case. Mismatch when no letter starts it; more than 72 characters is fatal.
// The caller holds the mark that a mismatch restores.
bool Parser::readName(std::string& name) {
    name.clear();
    skipBlanks();
    if (fatal || !isLetter(ch)) return false;
    while (!fatal && isNameChar(ch)) {
        if (int(name.size()) >= MAX_NAME) return fail();
        name += (ch >= 'A' && ch <= 'Z') ? char(ch - 'A' + 'a') : ch;
        readChar();
    }
    return !fatal;
}

bool Parser::numberLiteral() {
    if (!pushMark()) return false;
    skipBlanks();
    if (fatal) return false;
    if (!isDigit(ch) && ch != '.') {
        restoreMark();
        return false;
    }
    char digits[MAX_NUMBER_LITERAL];
    int n = 0;
    bool afterExponent = false;
    while (isDigit(ch) || ch == '.' || ch == 'e' || ch == 'E' || (ch == '-' && afterExponent)) {
        if (n >= MAX_NUMBER_LITERAL) return fail();
        digits[n++] = ch;
        afterExponent = ch == 'e' || ch == 'E';
        readChar();
        if (fatal) return false;
    }
    double value = 0;
    auto [end, ec] = std::from_chars(digits, digits + n, value);
    if (ec != std::errc() || end != digits + n) return fail();
    if (!code.emitNumber(value)) return fail();
    popMark();
    return true;
}

bool Parser::textLiteral() {
    if (!pushMark()) return false;
    skipBlanks();
    if (fatal) return false;
    if (ch != '\'') {
        restoreMark();
        return false;
    }
    std::string text;
    readChar();
    for (;;) {
        if (fatal) return false;
        if (ch == '\'') {
            readChar();
            if (fatal) return false;
            if (ch != '\'') break;  // the closing quote
        }
        if (int(text.size()) >= MAX_TEXT_LITERAL) return fail();
        text += ch;
        readChar();
    }
    if (!code.emitText(text)) return fail();
    popMark();
    return true;
}

bool Parser::reference(RefContext context) {
    if (!pushMark()) return false;
    skipBlanks();
    if (fatal) return false;
    int p = pos - 1;
    sheet::CellRef r;
    if (ch != '[' || !parseRef(source, p, baseLine, baseCol, r)) {
        restoreMark();
        return false;
    }
    if (context == RefContext::BLOCK) r.refFlags |= sheet::REF_BLOCK;
    if (!refs.append(r)) return fail();
    placeholder.set(placeholder.length(), context == RefContext::TEXT ? '$' : '#');
    if (context == RefContext::NUMBER && !emit(OP_NUM_REF)) return false;
    if (context == RefContext::TEXT && !emit(OP_TEXT_REF)) return false;
    pos = p;
    readChar();
    if (fatal) return false;
    popMark();
    return true;
}

bool Parser::block() {
    if (!pushMark()) return false;
    if (reference(RefContext::BLOCK) && matchToken(":") && reference(RefContext::BLOCK)) {
        popMark();
        return true;
    }
    if (fatal) return false;
    restoreMark();
    return false;
}

// "db" "(" textexpr { "," textexpr } ")": the key texts of a table cell; `kind` tells the value.
bool Parser::tableRef(uint8_t kind) {
    if (!pushMark()) return false;
    std::string name;
    if (!readName(name) || name != "db") {
        if (fatal) return false;
        restoreMark();
        return false;
    }
    if (!matchToken("(")) return fail();
    if (!emit(OP_TABLE_BEGIN)) return false;
    if (textExpr()) {
        if (!emit(OP_TABLE_ARG)) return false;
        while (matchToken(",")) {
            if (!textExpr()) return fail();
            if (!emit(OP_TABLE_ARG)) return false;
        }
    }
    if (fatal) return false;
    if (!matchToken(")")) return fail();
    if (!emit(OP_TABLE_END, kind)) return false;
    popMark();
    return true;
}

bool Parser::functionCall(Section section) {
    if (!pushMark()) return false;
    std::string name;
    if (!readName(name)) {
        if (fatal) return false;
        restoreMark();
        return false;
    }
    if (int(name.size()) > MAX_FUNCTION_NAME) return fail();
    name.resize(MAX_FUNCTION_NAME, ' ');
    const FunctionEntry* f = findFunction(section, name);
    if (!f) {
        restoreMark();
        return false;
    }
    int arguments = argumentCount(*f);
    if (arguments > 0) {
        if (!matchToken("(")) return fail();
        for (int i = 0; i < arguments; ++i) {
            bool ok = false;
            switch (f->signature[i]) {
                case 'n': ok = numExpr(); break;
                case 's': ok = textExpr(); break;
                case 'l': ok = logical(); break;
                case 'r': ok = block(); break;
            }
            if (!ok) return fail();
            // The separator is optional: a missing one is no mismatch, and a fatal error shows below.
            (void)matchToken(",");
            if (fatal) return false;
        }
        if (!matchToken(")")) return fail();
    }
    if (!emit(OP_FUNCTION, uint8_t(f->code & 0xFF))) return false;
    popMark();
    return true;
}

// Tries each alternative in turn; a fatal error in one stops the search.
bool Parser::primary() {
    if (numberLiteral() || reference(RefContext::NUMBER) || tableRef(KIND_NUMBER) ||
        functionCall(Section::NUMERIC))
        return true;
    if (fatal) return false;
    if (matchToken("(")) {
        if (!numExpr()) return fail();
        if (!matchToken(")")) return fail();
        return true;
    }
    return false;
}

// A sign takes a primary, so it binds tighter than "^" and two signs in a row are refused.
bool Parser::unary() {
    if (matchToken("+")) return primary() || fail();
    if (fatal) return false;
    if (matchToken("-")) {
        if (!primary()) return fail();
        return emit(OP_NEGATE);
    }
    if (fatal) return false;
    return primary();
}

// One level of left-associative binary operators over `operand`.
bool Parser::binaryLevel(Rule operand, std::initializer_list<std::pair<const char*, uint8_t>> operators) {
    if (!pushMark()) return false;
    if (!(this->*operand)()) {
        if (fatal) return false;
        restoreMark();
        return false;
    }
    for (;;) {
        uint8_t op = 0;
        for (auto& [token, opCode] : operators) {
            if (matchToken(token)) {
                op = opCode;
                break;
            }
            if (fatal) return false;
        }
        if (!op) break;
        if (!(this->*operand)()) return fail();
        if (!emit(op)) return false;
    }
    popMark();
    return true;
}

// operand relation operand, with number operands first and text operands second.
bool Parser::comparisonOf(Rule operand, const Relation (&relations)[6], uint8_t kind) {
    if (!pushMark()) return false;
    if (!(this->*operand)()) {
        if (fatal) return false;
        restoreMark();
        return false;
    }
    for (const Relation& r : relations) {
        if (matchToken(r.token)) {
            if (!(this->*operand)()) return fail();
            if (!emit(r.code, kind)) return false;
            popMark();
            return true;
        }
        if (fatal) return false;
    }
    restoreMark();
    return false;
}

bool Parser::negation() {
    if (matchToken("~")) {
        if (!comparison()) return fail();
        return emit(OP_NOT);
    }
    if (fatal) return false;
    return comparison();
}

// ">>" tableref ";": the store that ends a table-linked formula.
bool Parser::storeTail(uint8_t kind) {
    if (!tableRef(kind)) return fail();
    if (!matchToken(";")) return fail();
    return emit(OP_STORE, OP_END);
}

bool Parser::compileTop(PString<MAX_FORMULA_TEXT>& text, uint16_t& flags) {
    readChar();
    bool isText = matchToken("@");
    if (fatal) return false;
    if (isText)
        flags |= cell_flags::STRING;
    else
        flags &= uint16_t(~cell_flags::STRING);
    uint8_t kind = isText ? KIND_TEXT : KIND_NUMBER;

    if (matchToken(">>")) {
        if (!storeTail(kind)) return false;
        flags |= cell_flags::FORMULA | cell_flags::INPUT;
    } else {
        if (fatal) return false;
        flags &= uint16_t(~cell_flags::INPUT);
        if (!(isText ? textExpr() : numExpr())) {
            // A number formula that reads as text was meant as text: mark it so, and let the caller
            // compile it again. A text already at its capacity cannot take the "@".
            if (!fatal && !isText && textExpr() && text.length() < MAX_FORMULA_TEXT) {
                std::string marked = "@" + text.str();
                text.assign(marked);
            }
            return false;
        }
        flags |= cell_flags::FORMULA;
        if (matchToken(";")) {
            if (!emit(OP_END)) return false;
        } else {
            if (fatal) return false;
            if (!matchToken(">>")) return fail();
            if (!storeTail(kind)) return false;
        }
    }
    // Drop the terminating ";" and the character read after it.
    placeholder.truncate(placeholder.length() - 2);
    return true;
}

}  // namespace

CompiledFormula compileText(PString<MAX_FORMULA_TEXT>& text, int line0, int col0, uint16_t& flags) {
    text::trimRight(text);
    std::string copy = text.str();  // `text` may gain its "@" while the parser still reads the copy
    CompiledFormula result;
    Parser parser(copy, line0, col0, result);
    result.ok = parser.compileTop(text, flags);
    result.readPosition = parser.readPosition();
    return result;
}

sheet::StoreOutcome storeCompiledFormula(int line, int col, uint16_t flags, const CompiledFormula& compiled) {
    PLEXO_ASSERT(compiled.ok);
    return sheet::storeFormulaAt(line, col, flags, compiled.placeholderText.view(), compiled.refs.refs,
                                 compiled.refs.count, compiled.code.bytes, compiled.code.length);
}

}  // namespace formula
