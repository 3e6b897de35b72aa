// Table commands (DB): creating a table file from the TABLES menu.
#include "commands/table_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/file_kinds.h"
#include "base/pstring.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "sheet/worksheet_state.h"
#include "store/tables.h"

namespace tables {

void createTable() {
    std::optional<console::FileAnswer> answer = console::askFileName("create", "", file_kinds::TABLE.letter);
    if (!answer) return;
    const PString<72>& fileName = answer->name;
    console::PromptFields fields;
    for (int i = 2; i <= 8; ++i) fields.text[i] = "???";
    if (!console::runPrompt("enter dimensions: \"FI,\"FI,\"FI,\"FI,\"FI,\"FI,\"FI,\"FI", fields)) return;
    // Every field up to the first "???" names a dimension, an emptied one too: its load then says that
    // there is no such dimension file, rather than the dimension being left out unseen.
    PString<8> names[dimensions::SLOTS];
    int count = 0;
    for (int i = 1; i <= 8; ++i) {
        std::string_view field = fields.text[i].view();
        while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
        field = text::trimRightView(field);
        if (field == "???") break;
        names[count++] = text::normaliseName(field);
    }
    // The file layer's "update file" says only that a file is replaced: with data in it, say what goes.
    long cells = storedCellsInFile(fileName.view());
    if (cells > 0) {
        std::string question = "replace " + std::string(text::trimRightView(fileName.view())) +
                               ".tab and lose its " + std::to_string(cells) +
                               (cells == 1 ? " stored cell" : " stored cells");
        if (!console::askYesNo(question)) return;
    }
    const sheet::Header& h = sheet::header();
    CreateOutcome done = createTableFile(fileName.view(), names, count, {h.defaultFormatKind, h.defaultDecimals});
    if (!done.ok && !done.message.empty()) console::showMessage(done.message);
    if (done.stringTable) console::showMessage(stringTableNotice(names[count - 1].view()));
}

}  // namespace tables
