// Table commands (DB): creating a table file from the TABLES menu.
#include "store/table_commands.h"

#include <optional>
#include <string_view>

#include "base/pstring.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "sheet/worksheet_state.h"
#include "store/tables.h"

namespace tables {

// Asks for a file name and up to eight dimension names, then hands the cleaned names and the
// worksheet's default number format to createTableFile, which loads the dimensions and writes the
// file. Cancelling either prompt leaves without creating anything.
void createTable() {
    std::optional<console::FileAnswer> answer = console::askFileName("create", "", 'D');
    if (!answer) return;
    const PString<72>& fileName = answer->name;
    console::PromptFields fields;
    for (int i = 2; i <= 8; ++i) fields.text[i] = "???";
    if (!console::runPrompt("enter dimensions: \"FI,\"FI,\"FI,\"FI,\"FI,\"FI,\"FI,\"FI", fields)) return;
    PString<8> names[dimensions::SLOTS];
    int count = 0;
    for (int i = 1; i <= 8; ++i) {
        std::string_view field = fields.text[i].view();
        while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
        field = text::trimRightView(field);
        if (field == "???") break;
        if (field.empty()) continue;
        names[count++] = text::normaliseName(field);
    }
    if (count < 2) {
        console::showMessage("not enough dimensions specified");
        return;
    }
    const sheet::Header& h = sheet::header();
    CreateOutcome done = createTableFile(fileName.view(), names, count, {h.defaultFormatKind, h.defaultDecimals});
    // A failure can come without a message, as when a dimension's loader has already told the
    // user.
    if (!done.ok && !done.message.empty()) console::showMessage(done.message);
}

}  // namespace tables
