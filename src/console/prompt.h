// Prompt templates and field input (CM): one-line prompts with embedded fields on row 25.
//
// A template is a sentence in which a double quote starts a three-character field marker: the quote, a
// type and a subtype. "c1 and "c2 are block corners, "c  a cell, "L1 "L2 "L  lines, "C1 "C2 "C  cols,
// "0  a line or 0, "1  a col or 0, "n  a number, "s  free text, "F and a letter a name from a pick list.
//
// The caller owns the field buffers of a prompt (PromptFields): it puts the defaults in, runs the prompt
// on them and reads the answers out of the same record. The engine keeps only its working state (the
// template's pieces, the current field, the typing position) between keys.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "base/cell_ref.h"
#include "base/pstring.h"

namespace console {

constexpr int MAX_FIELDS = 10;
// Field 1 holds up to 72 characters, fields 2 to 10 up to 20.
constexpr int FIELD1_LENGTH = 72;
constexpr int FIELD_LENGTH = 20;

// The field buffers of one prompt, indexed 1..MAX_FIELDS (index 0 is unused).
struct PromptFields {
    // The text of each field: the default an "s or "F field starts with, every field's answer.
    PString<72> text[MAX_FIELDS + 1];
    // Position data: the reference of a cell field, line (and col from pointing) of a line field, col (and
    // line) of a col field, the number of a number field in line. line = -1 marks an unset field; a new
    // record has every field set to line 0, col 0.
    sheet::CellRef ref[MAX_FIELDS + 1];

    bool isSet(int k) const { return ref[k].line != -1; }
};

// Sets a field's text, cut to what the field holds.
void setFieldText(PromptFields& fields, int k, std::string_view text);

// Where runPrompt reads its keys: the usual way (a running macro's keys first), or straight from the
// keyboard (a macro's PICK command asks the user).
enum class KeySource { USUAL, KEYBOARD };

// Runs the prompt on the fields: true when accepted with Enter (answers in fields.text and fields.ref),
// false on Esc (every unset field's line then becomes 0).
[[nodiscard]] bool runPrompt(std::string_view templ, PromptFields& fields, KeySource source = KeySource::USUAL);

// The number of fields of the template last run, and the field the prompt was on when it ended.
int fieldCount();
int currentField();

// fields.ref[k] := the worksheet cursor position.
void presetFromCursor(PromptFields& fields, int k);
// Without a remembered block, while a macro runs or in learn mode: field k from the cursor and field
// k + 1 unset. Otherwise fields k and k + 1 take the corners, each clamped to the worksheet.
void presetBlock(PromptFields& fields, bool remembered, int k, sheet::CellRef corner1, sheet::CellRef corner2);
// Exchanges lines and cols so that field i is the top-left and field j the bottom-right corner.
void orderCorners(PromptFields& fields, int i, int j);

// Puts the engine's working state back to its start (no prompt, nothing typed).
void resetPrompt();

// ---- What cell, line and col fields need of the worksheet.

// The shell installs these at start-up. Without them the engine acts as if no worksheet were open (size
// 0 x 0, cursor at line 1, col 1, no reference or name understood).
struct CellFieldHooks {
    // The printed form of an absolute position ("[line,col]").
    std::string (*formatRef)(sheet::CellRef position) = nullptr;
    // True when the whole text is one cell reference; at := its position, relative parts counted from
    // (baseLine, baseCol).
    bool (*parseRef)(std::string_view text, int baseLine, int baseCol, sheet::CellRef& at) = nullptr;
    // True when the text names a cell (at := its position); otherwise the name's message has been shown.
    bool (*findName)(std::string_view name, sheet::CellRef& at) = nullptr;
    int (*lineCount)() = nullptr;
    int (*colCount)() = nullptr;
    int (*cursorLine)() = nullptr;
    int (*cursorCol)() = nullptr;
    // Goes to the cell, scrolling as needed, as pointing does.
    void (*moveCursorTo)(int line, int col) = nullptr;
    // Takes console::lastKey as a cursor movement; false with the key left for the prompt when it moves
    // nothing (after End it reads the next key itself).
    bool (*cursorKey)() = nullptr;
    void (*showBlock)(sheet::CellRef a, sheet::CellRef b) = nullptr;
    void (*clearBlock)() = nullptr;
    void (*redisplayWorksheet)() = nullptr;
    // Marks rows 23 to 25 as the prompt's (the cell line is then left alone); returns the previous mark.
    bool (*claimBottom)(bool owned) = nullptr;
};
void setCellFieldHooks(const CellFieldHooks& hooks);

// ---- The standard file-name prompt.

struct FilePromptState {
    PString<72> rememberedFileName;
    PString<3> rememberedFileType;  // the extension of the last name accepted; emptied each turn
    sheet::CellRef rememberedBlock[2];
    bool blockRemembered = false;

    void reset() { *this = FilePromptState{}; }
};
const FilePromptState& filePrompt();

// What an accepted file prompt gives: the name and, with a block word, the block with ordered corners.
struct FileAnswer {
    PString<72> name;
    sheet::CellRef first;
    sheet::CellRef last;
};

// "<verb> .<EXT> file: <name>" and, with a block word, ", <word> block <corner><corner>". Offers the
// remembered name when it was of the same type, "???" otherwise, and will not accept "???". The name
// and block accepted become the remembered ones; nothing when cancelled.
[[nodiscard]] std::optional<FileAnswer> askFileName(std::string_view verb, std::string_view blockWord,
                                                    char typeLetter);
// Makes the name the remembered one of the file type of the letter, so that the next prompt of that type
// offers it.
void rememberFileName(std::string_view name, char typeLetter);
// The main loop forgets the file type at every turn, so that file prompts start again with "???".
void forgetFileType();
// Forgets the remembered name, type and block.
void resetFilePrompt();

}  // namespace console
