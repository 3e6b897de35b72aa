// The line editor (SE): the one-line text editor on row 23 for cell texts, formulas and macro input.
#pragma once
#include <string_view>

#include "base/pstring.h"

namespace console {

struct LineEditorState {
    PString<255> editBuffer;  // the text being edited; the caller fills it
    int editMax = 72;         // longest text allowed: 72, or 255 for formulas
    int editCursor = 1;       // cursor position in editBuffer, 1..length + 1
    int editScroll = 1;       // position of the first character shown
    bool insertMode = false;  // typed characters are inserted (true) or overwrite (false)
    // Text shown at the cursor without being part of the buffer (the reference preview while pointing).
    PString<80> editPreview;

    void reset() { *this = LineEditorState{}; }
};

const LineEditorState& lineEditor();
// The line editor's part of initConsole (an empty buffer, overwriting, no preview).
void resetLineEditorState();

// The buffer becomes the text (cut to 255 characters); cursor and scroll stay, so the caller places the
// cursor afterwards.
void setEditText(std::string_view text);
// Puts the cursor at a position of the buffer, 1..length + 1.
void setEditCursor(int position);
// The first character shown, from 1.
void setEditScroll(int position);
// The preview shown at the cursor (cut to 80 characters); empty for none.
void setEditPreview(std::string_view text);

// Cursor and scroll to position 1, editMax 72.
void resetEditor();
// As resetEditor with editMax 255; then the cursor goes to the end of the buffer and the line is shown.
void resetLongEditor();
// Sets insertMode and the cursor shape to match (big while inserting).
void setInsertMode(bool on);
// Draws row 23 from editScroll on, with the leading text and the preview, and places the cursor.
void showEditLine(std::string_view leading = {});
// Applies console::lastKey to the buffer. False for keys the editor does not use (Enter, Esc, function
// keys, Up, Down, ...), which change nothing. A key it uses but must refuse beeps and returns true.
bool editKey();
// Inserts the text at the cursor and moves past it; beeps and changes nothing when the buffer would
// exceed editMax. True when inserted.
[[nodiscard]] bool editInsert(std::string_view text);

}  // namespace console
