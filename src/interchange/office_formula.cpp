// Office formulas: a parser of the office grammars into a small tree, the tree written as a worksheet
// formula, and a compiled worksheet formula read back into the same tree and written as office text.
#include "interchange/office_formula.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "formula/function_table.h"
#include "sheet/formula_code.h"

namespace office {

namespace {

// ---- The tree both directions share.

enum class Node : uint8_t { NUMBER, TEXT, REF, BLOCK, CALL, NEGATE, PERCENT, BINARY, BOOLEAN };

// Owns its children, so dropping the root frees the whole tree. The writers index args without
// checking, so code that builds a NEGATE or PERCENT must give it one non-null child and a BINARY
// two.
struct Expr {
    Node kind = Node::NUMBER;
    // Holds the value of a NUMBER, and 1 or 0 for a BOOLEAN. The other kinds leave it at 0.
    double number = 0;
    std::string
        text;  // TEXT: the characters; CALL: the office function name in capitals; BINARY: the operator
    CellName first, last;                     // REF: first; BLOCK: both
    std::vector<std::unique_ptr<Expr>> args;  // CALL: arguments; NEGATE, PERCENT: one; BINARY: two
};
using ExprPtr = std::unique_ptr<Expr>;

// Sets nothing but the kind. The caller fills in the fields that kind uses before handing the node
// on.
ExprPtr makeExpr(Node kind) {
    auto e = std::make_unique<Expr>();
    e->kind = kind;
    return e;
}

// The functions both sides have with the same meaning: the office name, the worksheet's name, the
// worksheet's signature (as its function table writes it) and its section.
struct FunctionPair {
    std::string_view office;
    std::string_view plexo;
    // Key into the worksheet's function table. The signature and section are looked up there
    // through formula::functionByCode rather than stored here.
    uint8_t code;
};
// One table serves both directions, so a row added here opens the function for loading and for
// saving alike. IF stands twice because the worksheet has separate codes for a numeric and a
// textual result. Both codes are written as IF, while a search by office name stops at the first
// row.
constexpr FunctionPair FUNCTIONS[] = {
    {"SUM", "sum", formula::FN_SUM},        {"AVERAGE", "avg", formula::FN_AVG},
    {"COUNT", "cnt", formula::FN_CNT},      {"MAX", "max", formula::FN_MAX},
    {"MIN", "min", formula::FN_MIN},        {"VARP", "var", formula::FN_VAR},
    {"STDEVP", "stddv", formula::FN_STDDV}, {"ABS", "abs", formula::FN_ABS},
    {"EXP", "exp", formula::FN_EXP},        {"LN", "ln", formula::FN_LN},
    {"SQRT", "sqrt", formula::FN_SQRT},     {"LOG10", "log", formula::FN_LOG},
    {"TRUNC", "int", formula::FN_INT},      {"SIGN", "sign", formula::FN_SIGN},
    {"SIN", "sin", formula::FN_SIN},        {"COS", "cos", formula::FN_COS},
    {"TAN", "tan", formula::FN_TAN},        {"ATAN", "atan", formula::FN_ATAN},
    {"LEN", "long", formula::FN_LONG},      {"IF", "if", formula::FN_IF},
    {"IF", "if", formula::FN_IF_TEXT},      {"NA", "undef", formula::FN_UNDEF},
};

// Compares exactly, so the name must already be in capitals; the parser passes names through
// upper() first. A null result makes PlexoWriter refuse the formula.
const FunctionPair* byOfficeName(std::string_view name) {
    for (const FunctionPair& f : FUNCTIONS) {
        if (f.office == name) return &f;
    }
    return nullptr;
}

// Used when reading compiled code. A code without a row here gives null, and the whole formula is
// then refused instead of being written in part.
const FunctionPair* byCode(uint8_t code) {
    for (const FunctionPair& f : FUNCTIONS) {
        if (f.code == code) return &f;
    }
    return nullptr;
}

// Changes ASCII letters only and leaves other bytes alone, so UTF-8 sequences stay intact and the
// result does not depend on the locale.
std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return out;
}

// Plain range tests, independent of the locale and well defined for negative char values, which
// the functions of <cctype> are not.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// ---- Reading office text.

class Parser {
  public:
    // Keeps a view, not a copy: the text must outlive the parser.
    Parser(std::string_view text, Grammar grammar) : s_(text), grammar_(grammar) {}

    // Succeeds only when the whole text is used up. Something like "A1 B1" parses as far as A1 and
    // is then refused because of what is left over. Null from any level below travels up to here,
    // so a partly understood formula is never returned.
    ExprPtr parseAll() {
        ExprPtr e = comparison();
        skipBlanks();
        if (!e || pos_ != s_.size()) return nullptr;
        return e;
    }

  private:
    std::string_view s_;
    Grammar grammar_;
    // Never goes beyond s_.size(). take() relies on this, because substr throws for a start past
    // the end.
    size_t pos_ = 0;
    // Counts the unary() calls now open. Parentheses and function arguments lead back through
    // unary(), so this one counter limits those kinds of nesting too.
    int depth_ = 0;

    void skipBlanks() {
        while (pos_ < s_.size() &&
               (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    // Skips blanks first, and they stay skipped when the token does not match. A token that would
    // run past the end compares unequal, since substr then returns a shorter piece.
    bool take(std::string_view token) {
        skipBlanks();
        if (s_.substr(pos_, token.size()) != token) return false;
        pos_ += token.size();
        return true;
    }
    // Arguments are parted by ";" in the ODS grammar and by "," otherwise. The other separator is
    // not accepted, so "IF(A1,1,0)" fails as ODS text.
    char separator() const { return grammar_ == Grammar::ODS ? ';' : ','; }

    // Comparisons bind loosest, then "&", then "+" and "-", "*" and "/", "^", the postfix "%", and the
    // unary signs tightest.
    ExprPtr comparison() {
        ExprPtr a = concatenation();
        while (a) {
            std::string_view op;
            // The two-character operators must be tried first. With "<" ahead of "<=", the text
            // "A1<=5" would lose its "<" and leave "=5", which no operand can start with.
            for (std::string_view c : {"<=", ">=", "<>", "=", "<", ">"}) {
                if (take(c)) {
                    op = c;
                    break;
                }
            }
            if (op.empty()) break;
            // Wraps the tree so far as the left operand, so equal operators group from the left:
            // in additive() below, 8-3-2 becomes (8-3)-2 = 3. The other binary levels loop in the
            // same way.
            a = binary(std::move(a), op, concatenation());
        }
        return a;
    }
    ExprPtr concatenation() {
        ExprPtr a = additive();
        while (a && take("&")) a = binary(std::move(a), "&", additive());
        return a;
    }
    ExprPtr additive() {
        ExprPtr a = multiplicative();
        while (a) {
            if (take("+")) a = binary(std::move(a), "+", multiplicative());
            else if (take("-")) a = binary(std::move(a), "-", multiplicative());
            else break;
        }
        return a;
    }
    ExprPtr multiplicative() {
        ExprPtr a = power();
        while (a) {
            if (take("*")) a = binary(std::move(a), "*", power());
            else if (take("/")) a = binary(std::move(a), "/", power());
            else break;
        }
        return a;
    }
    // Groups from the left too, so 2^3^2 is (2^3)^2 = 64 and not 2^9 = 512. The operands come from
    // postfix(), which makes 2^50% a power with the exponent 50%.
    ExprPtr power() {
        ExprPtr a = postfix();
        while (a && take("^")) a = binary(std::move(a), "^", postfix());
        return a;
    }
    // Loops, so "5%%" gives a percent of a percent. The sign is read below this level: "-5%" is
    // the percent of -5, with the NEGATE inside the PERCENT.
    ExprPtr postfix() {
        ExprPtr a = unary();
        while (a && take("%")) {
            ExprPtr p = makeExpr(Node::PERCENT);
            p->args.push_back(std::move(a));
            a = std::move(p);
        }
        return a;
    }
    // Because the sign is taken before any power is looked for, "-2^2" parses as (-2)^2 = 4. A
    // leading "+" leaves no node in the tree.
    ExprPtr unary() {
        // Leaves without counting down again, which does no harm: the null ends the whole parse
        // and the parser is not used further.
        if (++depth_ > 100) return nullptr;  // no formula of a cell nests this deep
        ExprPtr e;
        if (take("-")) {
            ExprPtr inner = unary();
            if (inner) {
                e = makeExpr(Node::NEGATE);
                e->args.push_back(std::move(inner));
            }
        } else if (take("+")) {
            e = unary();
        } else {
            e = primary();
        }
        --depth_;
        return e;
    }
    // Takes over both operands. A missing one turns the whole result into null, so the loops above
    // need no check of their own after an operator without a right side, as in "1+".
    static ExprPtr binary(ExprPtr a, std::string_view op, ExprPtr b) {
        if (!a || !b) return nullptr;
        ExprPtr e = makeExpr(Node::BINARY);
        e->text = op;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return e;
    }

    ExprPtr primary() {
        skipBlanks();
        if (pos_ >= s_.size()) return nullptr;
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            // Parentheses leave no node; the grouping lives in the shape of the tree, and the
            // writers put parentheses back where precedence() calls for them. (1+2)*3 is a product
            // whose first child is a sum.
            ExprPtr e = comparison();
            if (!e || !take(")")) return nullptr;
            return e;
        }
        if (c == '"') return stringLiteral();
        if (isDigit(c) || c == '.') return numberLiteral();
        if (grammar_ == Grammar::ODS && c == '[') return odsReference();
        if (isLetter(c) || c == '$' || c == '_') return nameOrReference();
        return nullptr;
    }

    // Entered with pos_ on the opening quote. Two quotes in a row stand for one character, so
    // "a""b" yields a"b, and a text that ends before its closing quote is refused.
    ExprPtr stringLiteral() {
        ++pos_;
        ExprPtr e = makeExpr(Node::TEXT);
        while (pos_ < s_.size()) {
            char c = s_[pos_++];
            if (c != '"') {
                e->text.push_back(c);
                continue;
            }
            if (pos_ < s_.size() && s_[pos_] == '"') {
                e->text.push_back('"');
                ++pos_;
                continue;
            }
            return e;
        }
        return nullptr;
    }

    ExprPtr numberLiteral() {
        size_t start = pos_;
        while (pos_ < s_.size() && (isDigit(s_[pos_]) || s_[pos_] == '.')) ++pos_;
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            // Remembers where the exponent letter stands. Without a digit after it, the letter is
            // given back and is not part of the number: "2E+" reads as 2 with "E+" left over,
            // which then fails the parse.
            size_t save = pos_++;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (pos_ < s_.size() && isDigit(s_[pos_])) {
                while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
            } else {
                pos_ = save;
            }
        }
        std::string_view digits = s_.substr(start, pos_ - start);
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        ExprPtr e = makeExpr(Node::NUMBER);
        std::string tmp(digits);
        if (!tmp.empty() && tmp[0] == '.') tmp.insert(0, "0");
        auto [p, ec] = std::from_chars(tmp.data(), tmp.data() + tmp.size(), e->number);
        // from_chars has to use all the characters. The scan above accepts any run of digits and
        // points, so "1.2.3" gets this far and is refused here because the conversion stops before
        // the second point.
        if (ec != std::errc() || p != tmp.data() + tmp.size()) return nullptr;
        return e;
    }

    // "[.A1]", "[.A1:.B2]", "[.$A$1]"; a reference into another sheet ("[$Sheet2.A1]") has no counterpart.
    ExprPtr odsReference() {
        size_t close = s_.find(']', pos_);
        if (close == std::string_view::npos) return nullptr;
        std::string_view inside = s_.substr(pos_ + 1, close - pos_ - 1);
        pos_ = close + 1;
        size_t colon = inside.find(':');
        CellName a, b;
        auto part = [](std::string_view p, CellName& n) {
            // The part must begin with the point itself. A sheet name before it makes the first
            // character something else, so the reference is refused. In a block both corners need
            // their own point, as in ".A1:.B2".
            if (p.empty() || p.front() != '.') return false;
            return parseCellName(p.substr(1), n);
        };
        if (colon == std::string_view::npos) {
            if (!part(inside, a)) return nullptr;
            ExprPtr e = makeExpr(Node::REF);
            e->first = a;
            return e;
        }
        if (!part(inside.substr(0, colon), a) || !part(inside.substr(colon + 1), b)) return nullptr;
        ExprPtr e = makeExpr(Node::BLOCK);
        e->first = a;
        e->last = b;
        return e;
    }

    // A cell ("B7", "$B$7"), a block ("A1:B2"), TRUE or FALSE, or a function call.
    ExprPtr nameOrReference() {
        size_t start = pos_;
        while (pos_ < s_.size() && (isLetter(s_[pos_]) || isDigit(s_[pos_]) || s_[pos_] == '$' ||
                                    s_[pos_] == '_' || s_[pos_] == '.'))
            ++pos_;
        // The word may hold points and underscores, so a name containing them is read whole and
        // then fails the lookup instead of being cut into a cell name and a rest.
        std::string_view word = s_.substr(start, pos_ - start);
        // A word that is followed by "(" names a function, also where it reads as a cell (LOG10).
        size_t end = pos_;
        skipBlanks();
        bool called = pos_ < s_.size() && s_[pos_] == '(';
        pos_ = end;
        CellName a;
        // The call test comes first because LOG10 also has the shape of a cell, column LOG and row
        // 10. "LOG10(5)" must reach the function branch, while "LOG10+1" is left to parseCellName.
        if (!called && parseCellName(word, a)) {
            if (pos_ < s_.size() && s_[pos_] == ':') {
                size_t save = pos_++;
                size_t second = pos_;
                while (pos_ < s_.size() && (isLetter(s_[pos_]) || isDigit(s_[pos_]) || s_[pos_] == '$'))
                    ++pos_;
                CellName b;
                // The corners are kept as written; they are not sorted here. If the second half is
                // no cell name, the formula is refused and the first cell is not used alone.
                if (parseCellName(s_.substr(second, pos_ - second), b)) {
                    ExprPtr e = makeExpr(Node::BLOCK);
                    e->first = a;
                    e->last = b;
                    return e;
                }
                pos_ = save;
                return nullptr;
            }
            ExprPtr e = makeExpr(Node::REF);
            e->first = a;
            return e;
        }
        std::string name = upper(word);
        skipBlanks();
        if (pos_ < s_.size() && s_[pos_] == '(') {
            ++pos_;
            ExprPtr call = makeExpr(Node::CALL);
            call->text = name;
            // Accepts an empty argument list, as in "NA()". After this point an argument must
            // follow "(" and each separator, so "SUM(A1,)" and "IF(A1,,2)" are refused. Whether
            // the function exists and the number of arguments fits is decided later, by the
            // writer.
            if (take(")")) return call;
            for (;;) {
                ExprPtr arg = comparison();
                if (!arg) return nullptr;
                call->args.push_back(std::move(arg));
                skipBlanks();
                if (pos_ < s_.size() && s_[pos_] == separator()) {
                    ++pos_;
                    continue;
                }
                if (take(")")) return call;
                return nullptr;
            }
        }
        if (name == "TRUE" || name == "FALSE") {
            ExprPtr e = makeExpr(Node::BOOLEAN);
            e->number = name == "TRUE" ? 1 : 0;
            return e;
        }
        return nullptr;  // a defined name, a sheet reference: nothing here stands for it
    }
};

// How tightly an expression binds, alike in both languages: sums 1, products 2, powers 3, a sign 4,
// anything that stands alone 5 (comparisons and joins have no place inside arithmetic: 0).
int precedence(const Expr& e) {
    switch (e.kind) {
        case Node::BINARY:
            if (e.text == "+" || e.text == "-") return 1;
            if (e.text == "*" || e.text == "/") return 2;
            if (e.text == "^") return 3;
            return 0;
        case Node::NEGATE:
            return 4;
        default:
            return 5;
    }
}

// ---- Writing the worksheet's formula text.

enum class Context : uint8_t { NUMBER, TEXT, LOGICAL, BLOCK };

// Writes a parsed office tree as worksheet text. The context says what the surrounding syntax
// expects, and a node that cannot be written in it returns false. Text is appended as the walk
// proceeds, so out holds an unfinished piece after a failure and must be thrown away.
class PlexoWriter {
  public:
    PlexoWriter(int32_t row, int32_t col, int originLine, int originCol)
        : row_(row), col_(col), originLine_(originLine), originCol_(originCol) {}

    bool write(const Expr& e, Context ctx, std::string& out) {
        switch (ctx) {
            case Context::NUMBER:
                return number(e, out);
            case Context::TEXT:
                return text(e, out);
            case Context::LOGICAL:
                return logical(e, out);
            case Context::BLOCK:
                return block(e, out);
        }
        return false;
    }

  private:
    // The cell that holds the formula, counted like CellName's row and col. Relative references
    // are written as distances from it.
    int32_t row_, col_;
    // Worksheet line and column on which the sheet's first cell lands. They enter absolute
    // references only, because a distance between two cells does not change when the block moves.
    int originLine_, originCol_;

    // With target 6, base 4 and origin 10, a relative part becomes "+2" and an absolute one "16".
    // The sign marks a part as relative, so a distance of 0 is still written as "+0".
    std::string part(int32_t target, bool absolute, int32_t base, int origin) const {
        if (absolute) return std::to_string(long(target) + origin);
        int32_t offset = target - base;
        return (offset < 0 ? "-" : "+") + std::to_string(offset < 0 ? -offset : offset);
    }
    std::string ref(const CellName& n) const {
        return "[" + part(n.row, n.absoluteRow, row_, originLine_) + "," +
               part(n.col, n.absoluteCol, col_, originCol_) + "]";
    }

    // Takes no negative values: number() writes the minus itself and passes the magnitude.
    // to_chars gives the shortest digits that read back the same, so 1e+30 comes out as "1e30"
    // once the plus is gone. A number that stays longer than 20 characters is refused, not
    // rounded.
    static bool literal(double v, std::string& out) {
        if (!std::isfinite(v) || v < 0) return false;
        char buf[40];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
        if (ec != std::errc()) return false;
        std::string t(buf, p);
        // The worksheet's literals take no "+" in the exponent and are at most 20 characters.
        size_t plus = t.find('+');
        if (plus != std::string::npos) t.erase(plus, 1);
        if (t.size() > 20) return false;
        out += t;
        return true;
    }

    // An operand of an operator of precedence `outer`: in parentheses when it binds less tightly (or as
    // tightly, on the right of the left-associative operators).
    bool operand(const Expr& e, int outer, bool right, std::string& out) {
        int p = precedence(e);
        if (e.kind == Node::NUMBER && e.number < 0) p = 4;  // written with its sign
        // In 2-(3-1) the right operand has precedence 1, equal to outer, and keeps its
        // parentheses; without them the result would change from 0 to -2. In (2-3)-1 the same sum
        // stands on the left and needs none.
        bool wrap = p < outer || (right && p == outer);
        if (!wrap) return number(e, out);
        out += "(";
        if (!number(e, out)) return false;
        out += ")";
        return true;
    }

    // Writes e where a number is expected. Texts, joins and blocks have no numeric form here and
    // make the formula fail.
    bool number(const Expr& e, std::string& out) {
        switch (e.kind) {
            case Node::NUMBER:
                if (e.number < 0) {
                    out += "-";
                    return literal(-e.number, out);
                }
                return literal(e.number, out);
            case Node::BOOLEAN:
                out += e.number != 0 ? "1" : "0";
                return true;
            case Node::REF:
                out += ref(e.first);
                return true;
            case Node::NEGATE:
                out += "-";
                // Asking for 5 puts a nested sign in parentheses: "--5" becomes "-(-5)".
                return operand(*e.args[0], 5, false, out);  // the sign takes a primary
            case Node::PERCENT:
                out += "(";
                // The operand is asked for at the level of a product, because "/100" follows it.
                // (A1+B1)% keeps the inner parentheses, so the whole sum is divided and not just
                // B1. The outer pair lets the result stand as an operand anywhere.
                if (!operand(*e.args[0], 2, false, out)) return false;
                out += "/100)";
                return true;
            case Node::BINARY: {
                std::string_view op = e.text;
                if (op == "+" || op == "-" || op == "*" || op == "/" || op == "^") {
                    int p = precedence(e);
                    if (!operand(*e.args[0], p, false, out)) return false;
                    out += op;
                    return operand(*e.args[1], p, true, out);
                }
                if (op == "&") return false;
                // A comparison as a number: 1 when it holds, else 0.
                out += "if(";
                if (!logical(e, out)) return false;
                out += ",1,0)";
                return true;
            }
            case Node::CALL:
                return call(e, Context::NUMBER, out);
            case Node::TEXT:
            case Node::BLOCK:
                return false;
        }
        return false;
    }

    // Writes e where a text is expected: literals, cells, joins and calls. A number is not turned
    // into text, so "A"&5 is refused.
    bool text(const Expr& e, std::string& out) {
        switch (e.kind) {
            case Node::TEXT: {
                // Counts the characters before the quotes are doubled, so a text of 72 apostrophes
                // still passes although it is written with 144 of them.
                if (e.text.size() > 72) return false;
                out += "'";
                for (char c : e.text) {
                    // A quote inside the text is doubled: it's is written 'it''s'.
                    if (c == '\'') out += "'";
                    out += c;
                }
                out += "'";
                return true;
            }
            case Node::REF:
                out += ref(e.first);
                return true;
            case Node::BINARY:
                if (e.text != "&") return false;
                if (!text(*e.args[0], out)) return false;
                // The worksheet joins with "|" where the office programs use "&". Parentheses are
                // not needed, since joining gives the same text however it is grouped.
                out += "|";
                return text(*e.args[1], out);
            case Node::CALL:
                return call(e, Context::TEXT, out);
            default:
                return false;
        }
    }

    // Judges by the node alone and does not look into cells: a reference does not count as
    // textual, whatever its cell holds.
    static bool isTextual(const Expr& e) {
        return e.kind == Node::TEXT || (e.kind == Node::BINARY && e.text == "&");
    }

    // Writes e as a condition. AND, OR and NOT are handled here and have no row in FUNCTIONS, so
    // outside a condition they are refused: AND(A1,B1)+1 cannot be written.
    bool logical(const Expr& e, std::string& out) {
        if (e.kind == Node::CALL && (e.text == "AND" || e.text == "OR")) {
            if (e.args.empty()) return false;
            for (size_t i = 0; i < e.args.size(); ++i) {
                // The arguments are joined with infix operators, "&" for AND and "%" for OR:
                // OR(A1>0,B1>0) becomes two comparisons with "%" between them. An AND inside an OR
                // is allowed.
                if (i > 0) out += e.text == "AND" ? "&" : "%";
                const Expr& a = *e.args[i];
                // The worksheet's logical expressions have no parentheses: an OR inside an AND cannot be
                // written.
                if (e.text == "AND" && a.kind == Node::CALL && a.text == "OR") return false;
                if (a.kind == Node::CALL && a.text == e.text) return false;
                if (!logical(a, out)) return false;
            }
            return true;
        }
        if (e.kind == Node::CALL && e.text == "NOT") {
            // NOT is limited to a single binary expression because "~" is written without
            // parentheses. NOT(A1=1) passes, while NOT(AND(A1,B1)) is refused.
            if (e.args.size() != 1 || e.args[0]->kind != Node::BINARY) return false;
            out += "~";
            return logical(*e.args[0], out);
        }
        if (e.kind == Node::BINARY) {
            static constexpr std::string_view RELATIONS[] = {"<=", ">=", "<>", "=", "<", ">"};
            bool relation = false;
            for (std::string_view r : RELATIONS) relation = relation || e.text == r;
            if (relation) {
                // One textual side makes both sides texts, and the operator then gets "@" in
                // front: A1="x" is written with @= between the cell and 'x'. If the other side is
                // a number, text() refuses it and the formula fails.
                bool texts = isTextual(*e.args[0]) || isTextual(*e.args[1]);
                Context side = texts ? Context::TEXT : Context::NUMBER;
                if (!write(*e.args[0], side, out)) return false;
                out += texts ? "@" : "";
                out += e.text;
                return write(*e.args[1], side, out);
            }
        }
        // Any number as a truth: true when it is not 0.
        if (!number(e, out)) return false;
        out += "<>0";
        return true;
    }

    bool block(const Expr& e, std::string& out) {
        if (e.kind == Node::BLOCK) {
            out += ref(e.first) + ":" + ref(e.last);
            return true;
        }
        // A single cell where a block is expected is written as a block of one cell, with the same
        // reference as both corners, so SUM(A1) can be written.
        if (e.kind == Node::REF) {
            out += ref(e.first) + ":" + ref(e.first);
            return true;
        }
        return false;
    }

    bool call(const Expr& e, Context ctx, std::string& out) {
        const FunctionPair* f = byOfficeName(e.text);
        if (f == nullptr) return false;
        // Handled apart from the table because its branches take the context of the whole call:
        // the same IF can deliver a number or a text. Both branches must fit that context, so
        // IF(A1>0,"yes",0) fails either way. The form with two arguments is refused.
        if (e.text == "IF") {
            if (e.args.size() != 3) return false;
            out += "if(";
            if (!logical(*e.args[0], out)) return false;
            out += ",";
            if (!write(*e.args[1], ctx, out)) return false;
            out += ",";
            if (!write(*e.args[2], ctx, out)) return false;
            out += ")";
            return true;
        }
        const formula::FunctionEntry* entry = formula::functionByCode(f->code);
        if (entry == nullptr) return false;
        bool textFunction = false;
        int count = 0;
        const formula::FunctionEntry* texts = formula::functionSection(formula::Section::TEXT, count);
        // Finds out whether the function belongs to the text section by comparing addresses. This
        // depends on functionByCode returning a pointer into the same array that functionSection
        // hands out.
        for (int i = 0; i < count; ++i) textFunction = textFunction || &texts[i] == entry;
        // A numeric function cannot stand where a text is wanted, nor a text function where a
        // number is wanted.
        if (textFunction != (ctx == Context::TEXT)) return false;
        int n = formula::argumentCount(*entry);
        // The count must match exactly. Office functions that take a varying number of arguments
        // are therefore accepted only in the form that fits the worksheet's signature.
        if (int(e.args.size()) != n) return false;
        out += f->plexo;
        if (n == 0) return true;  // a function without arguments is written without parentheses
        out += "(";
        for (int i = 0; i < n; ++i) {
            if (i > 0) out += ",";
            // The signature letter of each argument picks its context: r a block, s a text, l a
            // condition, and any other letter a number.
            Context argCtx = entry->signature[i] == 'r'   ? Context::BLOCK
                             : entry->signature[i] == 's' ? Context::TEXT
                             : entry->signature[i] == 'l' ? Context::LOGICAL
                                                          : Context::NUMBER;
            if (!write(*e.args[size_t(i)], argCtx, out)) return false;
        }
        out += ")";
        return true;
    }
};

// ---- Reading compiled code back into the tree.

class Decompiler {
  public:
    Decompiler(const sheet::CellRef* refs, int refCount, int line, int col, int originLine, int originCol)
        : refs_(refs),
          refCount_(refCount),
          line_(line),
          col_(col),
          originLine_(originLine),
          originCol_(originCol) {}

    // Plays the postfix code on a stack of trees instead of values: an operand pushes a node, and
    // an operator pops its operands and pushes the joined node. Lengths and stack depth are
    // checked before use, so code that is cut short gives null. Call it once per object, because
    // next_ is not set back.
    ExprPtr run(const uint8_t* code, int length) {
        std::vector<ExprPtr> stack;
        for (int i = 0; i < length;) {
            uint8_t op = code[i++];
            switch (op) {
                case formula::OP_NUMBER: {
                    if (i + 8 > length) return nullptr;
                    ExprPtr e = makeExpr(Node::NUMBER);
                    // Copied bytewise because the eight bytes may start at any offset in the code,
                    // where reading them through a double pointer would be undefined. They are
                    // taken in the machine's own byte order.
                    std::memcpy(&e->number, code + i, 8);
                    i += 8;
                    stack.push_back(std::move(e));
                    break;
                }
                case formula::OP_TEXT: {
                    if (i >= length) return nullptr;
                    // The length is a single byte, 0 to 255; an empty text is valid.
                    int n = code[i++];
                    if (i + n > length) return nullptr;
                    ExprPtr e = makeExpr(Node::TEXT);
                    e->text.assign(reinterpret_cast<const char*>(code + i), size_t(n));
                    i += n;
                    stack.push_back(std::move(e));
                    break;
                }
                case formula::OP_NUM_REF:
                case formula::OP_TEXT_REF: {
                    ExprPtr e = makeExpr(Node::REF);
                    // The code carries no position for the cell; it lies in refs_ and is fetched
                    // in step with the code. Whether the cell is read as a number or a text makes
                    // no difference in office text.
                    if (!nextRef(e->first)) return nullptr;
                    stack.push_back(std::move(e));
                    break;
                }
                case formula::OP_ADD:
                case formula::OP_SUB:
                case formula::OP_MUL:
                case formula::OP_DIV:
                case formula::OP_POWER:
                case formula::OP_CONCAT:
                case formula::OP_AND:
                case formula::OP_OR: {
                    static constexpr std::pair<uint8_t, std::string_view> NAMES[] = {
                        {formula::OP_ADD, "+"},   {formula::OP_SUB, "-"},   {formula::OP_MUL, "*"},
                        {formula::OP_DIV, "/"},   {formula::OP_POWER, "^"}, {formula::OP_CONCAT, "&"},
                        {formula::OP_AND, "AND"}, {formula::OP_OR, "OR"}};
                    if (stack.size() < 2) return nullptr;
                    ExprPtr e = makeExpr(Node::BINARY);
                    for (auto [code2, name] : NAMES) {
                        if (code2 == op) e->text = name;
                    }
                    // The right operand lies on top. For 8-3 the stack holds 8 and then 3, so
                    // taking them in the other order would give 3-8.
                    ExprPtr b = std::move(stack.back());
                    stack.pop_back();
                    e->args.push_back(std::move(stack.back()));
                    stack.pop_back();
                    e->args.push_back(std::move(b));
                    // With the kind changed, OfficeWriter prints the name in front and the
                    // operands as arguments, AND(a,b), instead of an operator between them.
                    if (e->text == "AND" || e->text == "OR") {
                        e->kind = Node::CALL;  // the office programs write them as functions
                    }
                    stack.push_back(std::move(e));
                    break;
                }
                case formula::OP_NEGATE:
                case formula::OP_NOT: {
                    if (stack.empty()) return nullptr;
                    ExprPtr e = makeExpr(op == formula::OP_NEGATE ? Node::NEGATE : Node::CALL);
                    if (op == formula::OP_NOT) e->text = "NOT";
                    e->args.push_back(std::move(stack.back()));
                    stack.pop_back();
                    stack.push_back(std::move(e));
                    break;
                }
                case formula::OP_LT:
                case formula::OP_EQ:
                case formula::OP_GT:
                case formula::OP_GE:
                case formula::OP_LE:
                case formula::OP_NE: {
                    if (i >= length || stack.size() < 2) return nullptr;
                    ++i;  // the kind: the office programs compare texts and numbers with the same operators
                    static constexpr std::pair<uint8_t, std::string_view> NAMES[] = {
                        {formula::OP_LT, "<"},  {formula::OP_EQ, "="},  {formula::OP_GT, ">"},
                        {formula::OP_GE, ">="}, {formula::OP_LE, "<="}, {formula::OP_NE, "<>"}};
                    ExprPtr e = makeExpr(Node::BINARY);
                    for (auto [code2, name] : NAMES) {
                        if (code2 == op) e->text = name;
                    }
                    ExprPtr b = std::move(stack.back());
                    stack.pop_back();
                    e->args.push_back(std::move(stack.back()));
                    stack.pop_back();
                    e->args.push_back(std::move(b));
                    stack.push_back(std::move(e));
                    break;
                }
                case formula::OP_FUNCTION: {
                    if (i >= length) return nullptr;
                    uint8_t fn = code[i++];
                    const FunctionPair* f = byCode(fn);
                    const formula::FunctionEntry* entry = formula::functionByCode(fn);
                    if (f == nullptr || entry == nullptr) return nullptr;
                    // Counts just the arguments that have values on the stack. Blocks have none;
                    // the loop further down takes their corners from refs_.
                    int stackArgs = formula::stackArgumentCount(*entry);
                    if (int(stack.size()) < stackArgs) return nullptr;
                    ExprPtr e = makeExpr(Node::CALL);
                    e->text = f->office;
                    // Moves the top entries out from the lowest up, which keeps the arguments in
                    // written order. With four entries and three arguments, k runs from 1 to 3 and
                    // the resize leaves one entry.
                    for (size_t k = stack.size() - size_t(stackArgs); k < stack.size(); ++k)
                        e->args.push_back(std::move(stack[k]));
                    stack.resize(stack.size() - size_t(stackArgs));
                    for (int k = 0; k < formula::argumentCount(*entry); ++k) {
                        if (entry->signature[k] != 'r') continue;
                        ExprPtr b = makeExpr(Node::BLOCK);
                        // A block uses up two references, the first corner and then the last.
                        // Skipping one would shift all the references that follow.
                        if (!nextRef(b->first) || !nextRef(b->last)) return nullptr;
                        e->args.push_back(std::move(b));
                    }
                    stack.push_back(std::move(e));
                    break;
                }
                case formula::OP_END:
                    // A complete formula leaves exactly one tree and ends with the last byte. Code
                    // that runs out without OP_END falls through to the null below.
                    if (stack.size() != 1 || i != length) return nullptr;
                    return std::move(stack.back());
                default:
                    return nullptr;  // table references and anything else stay the worksheet's own
            }
        }
        return nullptr;
    }

  private:
    // Borrowed from the caller and not freed here; the array must stay valid during run().
    const sheet::CellRef* refs_;
    int refCount_;
    int line_, col_;
    int originLine_, originCol_;
    // Index of the next unread reference. Cells and block corners share it, so they have to be
    // fetched in the order in which the code meets them.
    int next_ = 0;

    bool nextRef(CellName& name) {
        if (next_ >= refCount_) return false;
        sheet::CellRef r = refs_[next_++];
        if (r.invalid()) return false;
        sheet::CellRef at = sheet::resolveRef(r, line_, col_);
        // A cell above or left of the saved block's origin would need a row or column below 0,
        // which no office cell name can express, so the formula is refused.
        if (at.line < originLine_ || at.col < originCol_) return false;
        name.row = at.line - originLine_;
        name.col = at.col - originCol_;
        name.absoluteRow = !r.lineRelative();
        name.absoluteCol = !r.colRelative();
        return true;
    }
};

// ---- Writing office text.

class OfficeWriter {
  public:
    explicit OfficeWriter(Grammar grammar) : grammar_(grammar) {}

    bool write(const Expr& e, std::string& out) {
        switch (e.kind) {
            case Node::NUMBER: {
                if (!std::isfinite(e.number)) return false;
                char buf[40];
                // Gives the shortest digits that read back as the same value. Unlike the
                // worksheet's literals, a "+" in the exponent may stay.
                auto [p, ec] = std::to_chars(buf, buf + sizeof buf, e.number);
                if (ec != std::errc()) return false;
                out.append(buf, p);
                return true;
            }
            case Node::BOOLEAN:
                out += e.number != 0 ? "TRUE()" : "FALSE()";
                return true;
            case Node::TEXT:
                out += "\"";
                for (char c : e.text) {
                    if (c == '"') out += "\"";
                    out += c;
                }
                out += "\"";
                return true;
            case Node::REF:
                // In the ODS grammar a cell is bracketed with a point before its name, as in
                // [.B7]; otherwise the bare name is written.
                out += grammar_ == Grammar::ODS ? "[." + cellNameText(e.first) + "]" : cellNameText(e.first);
                return true;
            case Node::BLOCK:
                if (grammar_ == Grammar::ODS)
                    out += "[." + cellNameText(e.first) + ":." + cellNameText(e.last) + "]";
                else out += cellNameText(e.first) + ":" + cellNameText(e.last);
                return true;
            case Node::NEGATE:
                out += "-";
                return operand(*e.args[0], 5, false, out);
            case Node::PERCENT:
                return false;
            case Node::BINARY: {
                // Comparisons and joins bind loosest; their operands are arithmetic or stand alone.
                int p = precedence(e);
                // Comparisons and joins have precedence 0 among themselves, too. Raised to 1, they
                // put a nested comparison or join in parentheses, while a sum on the left stays
                // bare.
                if (p == 0) p = 1;
                // A power of a power keeps its parentheses: both grammars group 2^3^2 from the left, as
                // the worksheet does, but Gnumeric reads the .xlsx text from the right.
                int left = e.text == "^" ? p + 1 : p;
                if (!operand(*e.args[0], left, false, out)) return false;
                out += e.text;
                return operand(*e.args[1], p, true, out);
            }
            case Node::CALL: {
                // The parentheses are written even without arguments: the worksheet's undef
                // becomes NA().
                out += e.text + "(";
                for (size_t i = 0; i < e.args.size(); ++i) {
                    if (i > 0) out += grammar_ == Grammar::ODS ? ";" : ",";
                    if (!write(*e.args[i], out)) return false;
                }
                out += ")";
                return true;
            }
        }
        return false;
    }

  private:
    Grammar grammar_;

    bool operand(const Expr& e, int outer, bool right, std::string& out) {
        int p = precedence(e);
        // A negative constant in compiled code is one NUMBER node but is written with a sign, so
        // it must bind like one. Under a NEGATE, which asks for 5, -3 therefore becomes -(-3).
        if (e.kind == Node::NUMBER && e.number < 0) p = 4;
        bool wrap = p < outer || (right && p == outer);
        if (!wrap) return write(e, out);
        out += "(";
        if (!write(e, out)) return false;
        out += ")";
        return true;
    }
};

}  // namespace

// True when out holds a complete worksheet formula. On false out must be ignored: it is unchanged
// if the parse failed and may hold a partial text if the writing did.
bool officeToPlexo(std::string_view formula, Grammar grammar, int32_t row, int32_t col, int originLine,
                   int originCol, bool textResult, std::string& out) {
    if (grammar == Grammar::ODS) {
        // Takes off the namespace prefix that ODS files put before a formula. Removing five of the
        // six matched characters leaves the "=" for the common step below, so "of:=1+2",
        // "oooc:=1+2" and "=1+2" all reach the parser as "1+2".
        if (formula.substr(0, 3) == "of:") formula.remove_prefix(3);
        else if (formula.substr(0, 6) == "oooc:=") formula.remove_prefix(5);
    }
    if (!formula.empty() && formula.front() == '=') formula.remove_prefix(1);
    Parser parser(formula, grammar);
    ExprPtr tree = parser.parseAll();
    if (!tree) return false;
    // The "@" marks a formula with a text result and must agree with the context passed to the
    // writer below. It counts towards the limit of 255 characters.
    out = textResult ? "@" : "";
    PlexoWriter writer(row, col, originLine, originCol);
    return writer.write(*tree, textResult ? Context::TEXT : Context::NUMBER, out) && out.size() <= 255;
}

// The way back: compiled code to tree, tree to office text. The result has no leading "=" and no
// namespace prefix, so the caller has to add what its file format wants. On false out is not
// usable.
bool plexoToOffice(const uint8_t* code, int codeLength, const sheet::CellRef* refs, int refCount, int line,
                   int col, int originLine, int originCol, Grammar grammar, std::string& out) {
    Decompiler decompiler(refs, refCount, line, col, originLine, originCol);
    ExprPtr tree = decompiler.run(code, codeLength);
    if (!tree) return false;
    // Needed because OfficeWriter only appends; whatever the caller's string held before would
    // otherwise stand in front of the formula.
    out.clear();
    OfficeWriter writer(grammar);
    return writer.write(*tree, out);
}

}  // namespace office
