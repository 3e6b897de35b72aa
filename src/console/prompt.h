// Prompt templates and field input (CM): one-line prompts with embedded fields on row 25.
//
// A template is a sentence in which a double quote starts a three-character field marker: the quote, a
// type and a subtype. "c1 and "c2 are block corners, "c  a cell, "L1 "L2 "L  lines, "C1 "C2 "C  cols,
// "0  a line or 0, "1  a col or 0, "n  a number, "s  free text, "F and a letter a name from a pick list.
#pragma once
#include <string_view>

#include "base/cell_ref.h"
#include "base/pstring.h"

namespace console {

constexpr int MAX_FIELDS = 10;
// Field 1 holds up to 72 characters, fields 2 to 10 up to 20.
constexpr int FIELD1_LENGTH = 72;
constexpr int FIELD_LENGTH = 20;

// The field buffers, indexed 1..MAX_FIELDS. Callers put defaults here before runPrompt and read the
// answers after it; they keep their contents between prompts.
extern PString<72> fieldText[MAX_FIELDS + 1];
// Position data: the reference of a cell field, line (and col from pointing) of a line field, col (and
// line) of a col field, the number of a number field in line. line = -1 marks an unset field.
extern sheet::CellRef fieldRef[MAX_FIELDS + 1];
extern char fieldType[MAX_FIELDS + 1];
extern char fieldSub[MAX_FIELDS + 1];
extern int fieldCount;
extern int currentField;
extern int cursorPos;  // typing position in the current field, from 1

// While set, runPrompt reads its keys straight from the keyboard (a macro's PICK command asks the user).
extern bool promptFromKeyboard;

// Sets a field's text, cut to what the field holds.
void setFieldText(int k, std::string_view text);

// Runs the prompt: true when accepted with Enter (answers in fieldText and fieldRef), false on Esc
// (every unset field's line then becomes 0).
bool runPrompt(std::string_view templ);

// fieldRef[k] := the worksheet cursor position.
void presetFromCursor(int k);
// Without a remembered block, while a macro runs or in learn mode: field k from the cursor and field
// k + 1 unset. Otherwise fields k and k + 1 take the corners, each clamped to the worksheet.
void presetBlock(bool remembered, int k, sheet::CellRef corner1, sheet::CellRef corner2);
// Exchanges lines and cols so that field i is the top-left and field j the bottom-right corner.
void orderCorners(int i, int j);

// ---- The standard file-name prompt.

extern PString<72> rememberedFileName;
extern PString<3> rememberedFileType;  // the extension of the last name accepted; emptied each turn
extern sheet::CellRef rememberedBlock[2];
extern bool blockRemembered;

// "<verb> .<EXT> file: <name>" and, with a block word, ", <word> block <corner><corner>". Offers the
// remembered name when it was of the same type, "???" otherwise, and will not accept "???". True when
// a name was accepted: the name is in fieldText[1], the block (ordered) in fieldRef[2] and [3].
bool askFileName(std::string_view verb, std::string_view blockWord, char typeLetter);
// The main loop forgets the file type at every turn, so that file prompts start again with "???".
void forgetFileType();

}  // namespace console
