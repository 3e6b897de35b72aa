// Formula compiler (CO): a backtracking recursive-descent parser over the formula text.
//
// The parser reads one character ahead: `ch` is always the last character read, and it is also the last
// character of the placeholder text. Reading past the end yields ";" forever. Every alternative pushes a
// mark of the four counters (read position, code length, reference count, placeholder length); a
// mismatch restores the mark so the next alternative starts from the same place, a fatal error stops the
// whole compile where it stands. Every recursive cycle of the grammar holds a mark while it descends, so
// the 200-entry mark stack also bounds the depth of recursion.
#include "formula/compiler.h"

#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

#include "formula/function_table.h"
#include "formula/ref_text.h"
#include "sheet/worksheet.h"

namespace formula {

FormulaCode compiledCode;
RefList compiledRefs;
PlaceholderText placeholderText;
int readPosition = 1;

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

Mark marks[MARK_DEPTH];
int markDepth = 0;

std::string_view source;  // the formula text, trailing blanks removed
int pos = 0;              // characters read so far; ch is source[pos - 1]
char ch = ';';
bool fatal = false;
int baseLine = 0;
int baseCol = 0;

// Where a reference stands decides its placeholder and code.
enum class RefContext { NUMBER, TEXT, BLOCK };

char charAt(int p) { return p >= 0 && p < int(source.size()) ? source[size_t(p)] : ';'; }

// Fatal errors end the compile at once; every caller returns false as soon as it sees the flag.
bool fail() {
    fatal = true;
    return false;
}

void readChar() {
    if (fatal) return;
    ch = charAt(pos);
    ++pos;
    if (placeholderText.length() >= MAX_FORMULA_TEXT) {
        fail();
        return;
    }
    placeholderText.append(ch);
}

void skipBlanks() {
    while (!fatal && ch == ' ') readChar();
}

bool pushMark() {
    if (markDepth >= MARK_DEPTH) return fail();
    marks[markDepth++] = {pos, compiledCode.length, compiledRefs.count, placeholderText.length()};
    return true;
}

void popMark() { --markDepth; }

// Discards everything produced since the innermost mark and pops it.
void restoreMark() {
    const Mark& m = marks[--markDepth];
    pos = m.pos;
    compiledCode.length = m.codeLength;
    compiledRefs.count = m.refCount;
    placeholderText.truncate(m.placeholderLength);
    ch = charAt(pos - 1);
    // The mark's last placeholder character was the current character; a reference parsed since may
    // have overwritten it with its placeholder.
    if (m.placeholderLength > 0) placeholderText.set(m.placeholderLength, uint8_t(ch));
}

bool emit(uint8_t b) { return compiledCode.emit(b) || fail(); }
bool emit(uint8_t a, uint8_t b) { return compiledCode.emit(a, b) || fail(); }

// A keyword or operator: blanks, then the characters one by one.
bool matchToken(std::string_view token) {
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

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c) || c == '$' || c == '%' || c == '.' || c == ':' || c == '_' || c == '`';
}

// A name folded to lower case. Mismatch when no letter starts it; more than 72 characters is fatal.
// The caller holds the mark that a mismatch restores.
bool readName(std::string& name) {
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

bool numExpr();
bool textExpr();
bool logical();

bool numberLiteral() {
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
    if (!compiledCode.emitNumber(value)) return fail();
    popMark();
    return true;
}

bool textLiteral() {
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
    if (!compiledCode.emitText(text)) return fail();
    popMark();
    return true;
}

bool reference(RefContext context) {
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
    if (!compiledRefs.append(r)) return fail();
    placeholderText.set(placeholderText.length(), context == RefContext::TEXT ? '$' : '#');
    if (context == RefContext::NUMBER && !emit(OP_NUM_REF)) return false;
    if (context == RefContext::TEXT && !emit(OP_TEXT_REF)) return false;
    pos = p;
    readChar();
    if (fatal) return false;
    popMark();
    return true;
}

bool block() {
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
bool tableRef(uint8_t kind) {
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

bool functionCall(Section section) {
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
            matchToken(",");  // the separator is optional
            if (fatal) return false;
        }
        if (!matchToken(")")) return fail();
    }
    if (!emit(OP_FUNCTION, uint8_t(f->code & 0xFF))) return false;
    popMark();
    return true;
}

// Tries each alternative in turn; a fatal error in one stops the search.
bool primary() {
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
bool unary() {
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
template <typename Operand>
bool binaryLevel(Operand operand, std::initializer_list<std::pair<const char*, uint8_t>> operators) {
    if (!pushMark()) return false;
    if (!operand()) {
        if (fatal) return false;
        restoreMark();
        return false;
    }
    for (;;) {
        uint8_t op = 0;
        for (auto& [token, code] : operators) {
            if (matchToken(token)) {
                op = code;
                break;
            }
            if (fatal) return false;
        }
        if (!op) break;
        if (!operand()) return fail();
        if (!emit(op)) return false;
    }
    popMark();
    return true;
}

bool power() { return binaryLevel(unary, {{"^", OP_POWER}}); }
bool term() { return binaryLevel(power, {{"*", OP_MUL}, {"/", OP_DIV}}); }
bool numExpr() { return binaryLevel(term, {{"+", OP_ADD}, {"-", OP_SUB}}); }

bool textPrimary() {
    return reference(RefContext::TEXT) || tableRef(KIND_TEXT) || functionCall(Section::TEXT) || textLiteral();
}

bool textExpr() { return binaryLevel(textPrimary, {{"|", OP_CONCAT}}); }

struct Relation {
    const char* token;
    uint8_t code;
};
constexpr Relation NUMBER_RELATIONS[] = {{"<=", OP_LE}, {">=", OP_GE}, {"<>", OP_NE},
                                         {"=", OP_EQ},  {">", OP_GT},  {"<", OP_LT}};
constexpr Relation TEXT_RELATIONS[] = {{"@<=", OP_LE}, {"@>=", OP_GE}, {"@<>", OP_NE},
                                       {"@=", OP_EQ},  {"@>", OP_GT},  {"@<", OP_LT}};

// operand relation operand, with number operands first and text operands second.
template <typename Operand>
bool comparisonOf(Operand operand, const Relation (&relations)[6], uint8_t kind) {
    if (!pushMark()) return false;
    if (!operand()) {
        if (fatal) return false;
        restoreMark();
        return false;
    }
    for (const Relation& r : relations) {
        if (matchToken(r.token)) {
            if (!operand()) return fail();
            if (!emit(r.code, kind)) return false;
            popMark();
            return true;
        }
        if (fatal) return false;
    }
    restoreMark();
    return false;
}

bool comparison() {
    return comparisonOf(numExpr, NUMBER_RELATIONS, KIND_NUMBER) ||
           comparisonOf(textExpr, TEXT_RELATIONS, KIND_TEXT);
}

bool negation() {
    if (matchToken("~")) {
        if (!comparison()) return fail();
        return emit(OP_NOT);
    }
    if (fatal) return false;
    return comparison();
}

bool conjunct() { return binaryLevel(negation, {{"&", OP_AND}}); }
bool logical() { return binaryLevel(conjunct, {{"%", OP_OR}}); }

// ">>" tableref ";": the store that ends a table-linked formula.
bool storeTail(uint8_t kind) {
    if (!tableRef(kind)) return fail();
    if (!matchToken(";")) return fail();
    return emit(OP_STORE, OP_END);
}

bool compileTop(PString<MAX_FORMULA_TEXT>& text, uint16_t& flags) {
    readChar();
    bool isText = matchToken("@");
    if (fatal) return false;
    if (isText)
        flags |= sheet::STRING;
    else
        flags &= uint16_t(~sheet::STRING);
    uint8_t kind = isText ? KIND_TEXT : KIND_NUMBER;

    if (matchToken(">>")) {
        if (!storeTail(kind)) return false;
        flags |= sheet::FORMULA | sheet::INPUT;
    } else {
        if (fatal) return false;
        flags &= uint16_t(~sheet::INPUT);
        if (!(isText ? textExpr() : numExpr())) {
            // A number formula that reads as text was meant as text: mark it so, and let the caller
            // compile it again. A text already at its capacity cannot take the "@".
            if (!fatal && !isText && textExpr() && text.length() < MAX_FORMULA_TEXT) {
                std::string marked = "@" + text.str();
                text.assign(marked);
            }
            return false;
        }
        flags |= sheet::FORMULA;
        if (matchToken(";")) {
            if (!emit(OP_END)) return false;
        } else {
            if (fatal) return false;
            if (!matchToken(">>")) return fail();
            if (!storeTail(kind)) return false;
        }
    }
    // Drop the terminating ";" and the character read after it.
    placeholderText.truncate(placeholderText.length() - 2);
    return true;
}

}  // namespace

bool compileText(PString<MAX_FORMULA_TEXT>& text, int line0, int col0, uint16_t& flags) {
    text::trimRight(text);
    std::string copy = text.str();  // `text` may gain its "@" while the parser still reads the copy
    source = copy;
    baseLine = line0;
    baseCol = col0;
    markDepth = 1;
    compiledCode.length = 0;
    compiledRefs.count = 0;
    placeholderText.clear();
    pos = 0;
    ch = ';';
    fatal = false;
    bool ok = compileTop(text, flags);
    readPosition = pos;
    source = std::string_view();
    return ok;
}

bool compileFormula() {
    return compileText(sheet::formulaText, sheet::curLine, sheet::curCol, sheet::curFlags);
}

bool storeCompiledFormula() {
    return sheet::storeFormula(placeholderText.view(), compiledRefs.refs, compiledRefs.count, compiledCode.bytes,
                               compiledCode.length);
}

}  // namespace formula
