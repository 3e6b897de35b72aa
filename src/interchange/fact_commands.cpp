// Fact files (IO): the FACT FILES menu of the TABLES menu and the view's command.
#include <optional>
#include <string>

#include "backend/keys.h"
#include "base/file_kinds.h"
#include "base/pstring.h"
#include "console/menus.h"
#include "console/prompt.h"
#include "interchange/fact_file.h"
#include "interchange/fact_reader.h"

namespace interchange {

namespace {


const char* const FACTS_BAR = "..load  ..write ";
const char* const FACTS_TITLE = "FACT FILES";
const char* const MODE_BAR = "..replac..add   ";
const char* const MODE_TITLE = "REPLACE OR ADD";

struct FactFileName {
    std::string name;
    std::string ext;
};

// The file prompt for .csv files, offering a name; a name typed with .tsv (any letter case) is a
// tab-separated file.
std::optional<FactFileName> askFactFile(std::string_view verb, std::string_view offered) {
    if (!offered.empty()) console::rememberFileName(offered, file_kinds::CSV.letter);
    std::optional<console::FileAnswer> answer = console::askFileName(verb, "", file_kinds::CSV.letter);
    if (!answer) return std::nullopt;
    std::string name(text::trimRightView(answer->name.view()));
    std::string ext(file_kinds::CSV.ext);
    if (name.size() > 4 && file_kinds::byExtension(name.substr(name.size() - 4)) == &file_kinds::TSV) {
        ext = file_kinds::TSV.ext;
        name.resize(name.size() - 4);
    }
    return FactFileName{name, ext};
}

// The table a command works on, from the pick list of tables; the text offered first.
std::optional<std::string> askTable(std::string_view templ, std::string_view offered) {
    console::PromptFields fields;
    console::setFieldText(fields, 1, offered);
    if (!console::runPrompt(templ, fields)) return std::nullopt;
    std::string table(text::trimRightView(fields.text[1].view()));
    if (table.empty()) return std::nullopt;
    return table;
}

// A name's last part, without its directories: the table a fact file of that name goes into at first.
std::string baseName(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void loadCommand() {
    std::optional<FactFileName> file = askFactFile("load", "");
    if (!file) return;
    std::optional<std::string> table = askTable("load the facts into table: \"FD", baseName(file->name));
    if (!table) return;
    uint8_t mode = console::chooseFromMenu(MODE_BAR, MODE_TITLE);
    if (mode != console::K_F1 && mode != console::K_F2) return;
    FactLoad how;
    how.add = mode == console::K_F2;
    (void)loadFacts(file->name, file->ext, *table, how);  // what went wrong has been shown
}

void writeCommand() {
    std::optional<std::string> table = askTable("write the facts of table: \"FD", "");
    if (!table) return;
    std::optional<FactFileName> file = askFactFile("write", *table);
    if (!file) return;
    (void)saveTableFacts(*table, file->name, file->ext);  // what went wrong has been shown
}

}  // namespace

void factFilesMenu() {
    switch (console::chooseFromMenu(FACTS_BAR, FACTS_TITLE)) {
        case console::K_F1: loadCommand(); break;
        case console::K_F2: writeCommand(); break;
        default: break;
    }
}

void viewFactsCommand() {
    std::optional<FactFileName> file = askFactFile("write", "");
    if (!file) return;
    (void)saveViewFacts(file->name, file->ext);  // what went wrong has been shown
}

}  // namespace interchange
