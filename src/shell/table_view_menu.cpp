// The table view's commands (EX1): picking the table, the TABLE menu on the position screen, the data
// screen run through the worksheet menu, and the view's col width.
#include "shell/table_view_menu.h"

#include <optional>
#include <string>

#include "base/file_kinds.h"
#include "base/pstring.h"
#include "base/work_mode.h"
#include "commands/cell_entry.h"
#include "commands/display.h"
#include "commands/table_view_commands.h"
#include "console/keyboard.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/prompt.h"
#include "console/screen.h"
#include "interchange/fact_file.h"
#include "print/print_commands.h"
#include "sheet/history.h"
#include "sheet/table_view.h"
#include "sheet/worksheet.h"
#include "shell/worksheet_menu.h"
#include "store/dimensions.h"
#include "store/tables.h"

namespace shell {

namespace {

const char* const TABLE_BAR = "..vudata..positn..lines ..colmns..dbsave..vutabl..print ";

// The position screen shows the element lines below its two title lines.
constexpr int POSITION_START_LINE = 3;
constexpr int DATA_START_LINE = 2;
constexpr int DATA_START_COL = 2;

void redrawPositionScreen(std::string_view title) {
    sheet::redisplayWorksheet();
    console::drawMenu(TABLE_BAR, title);
}

// The widths of a screen are on the arena; without room for them the view cannot go on.
[[nodiscard]] bool showPositionScreen() {
    if (!tableview::buildPositionScreen()) return false;
    sheet::forgetEdit();
    return true;
}

// F1 "vudata": the cursor's element becomes its dimension's position (a line without one changes
// nothing), then the data screen runs until Esc, and the position screen comes back as it was.
[[nodiscard]] bool runDataScreen() {
    (void)tableview::setPosition(sheet::cursorLine(), sheet::cursorCol());
    sheet::saveLayout();
    bool ok = tableview::buildDataScreen();
    if (ok) {
        sheet::forgetEdit();
        sheet::resetWindows(DATA_START_LINE, DATA_START_COL);
        setTableViewTitle(tableview::state().viewTitle.view());
        worksheetMenu();
        // A refused entry has beeped; the data screen is left either way.
        (void)sheet::commitEdit();
    }
    ok = showPositionScreen() && ok;
    sheet::restoreLayout();
    return ok;
}

// Esc and "vutabl": with unsaved table changes the user must agree to drop them.
bool confirmLeave() { return !tables::tablesModified() || console::askYesNo("ignore data base changes"); }

}  // namespace

bool tableViewMenu() {
    std::optional<console::FileAnswer> answer = console::askFileName("view", "", file_kinds::TABLE.letter);
    if (!answer) return false;
    setWorkMode(TABLE_VIEW);
    // The worksheet gives way to the view first: the table then sets the default format the view's
    // numbers are shown with.
    if (!sheet::createWorksheet(1, 1)) {
        console::beep();
        return false;
    }
    if (!tables::openTable(text::normaliseName(answer->name.view())) || !tableview::begin()) return false;
    // Its string dimension makes the other dimensions' calculated elements plain stored cells.
    if (const tables::TableRecord* t = tables::currentTable(); t->stringTable)
        console::showMessage(
            tables::stringTableNotice(dimensions::header(t->dims[t->dimCount - 1]).name.view()));
    if (!showPositionScreen()) return false;
    sheet::resetWindows(POSITION_START_LINE, 1);
    std::string title = "TABLE: " + std::string(text::trimRightView(answer->name.view()));
    redrawPositionScreen(title);
    for (;;) {
        console::getKey();
        if (sheet::cursorKey()) continue;
        // The screen takes no typing: a digit chooses the item of its key number, as at any menu.
        if (console::lastKey() == console::K_DIGIT)
            console::setKey(console::digitKey(console::lastChar()), 0);
        // Other typing on the position screen is taken and dropped by the view's cells.
        if (sheet::entryKey()) continue;
        if (tableViewKey(console::lastKey())) {
            redrawPositionScreen(title);
            continue;
        }
        switch (console::lastKey()) {
            case console::K_F1:
                if (!runDataScreen()) {
                    tableview::leave();
                    return false;
                }
                break;
            case console::K_F2:
                if (!tableview::setPosition(sheet::cursorLine(), sheet::cursorCol())) console::beep();
                break;
            case console::K_F3:
                tableview::setLinesDimension(sheet::cursorCol());
                break;
            case console::K_F4:
                tableview::setColsDimension(sheet::cursorCol());
                break;
            case console::K_F5:
                tables::saveTables({sheet::header().defaultFormatKind, sheet::header().defaultDecimals});
                break;
            case console::K_F6:
                if (confirmLeave()) {
                    tableview::leave();
                    return true;
                }
                break;
            case console::K_ESC:
                if (confirmLeave()) {
                    tableview::leave();
                    return false;
                }
                break;
            case console::K_F7:
                // The screen shown prints, the position screen here; documt reads worksheet cells.
                print::printMenu(print::worksheetSource(), false);
                break;
            case console::K_REFRESH:
                break;
            case console::K_F10:
                // No item: the help of the position screen.
                if (!console::showContextHelp()) console::beep();
                break;
            default:
                // F8 and F9 are no items.
                console::beep();
                break;
        }
        redrawPositionScreen(title);
    }
}

bool tableViewKey(uint8_t key) {
    if (key == tableview::K_WRITE_FACTS && tableview::active()) {
        interchange::viewFactsCommand();
        sheet::redisplayWorksheet();
        return true;
    }
    return tableview::dataScreenKey(key) || tableview::positionScreenKey(key);
}

void tableViewWidthsCommand() {
    console::PromptFields fields;
    fields.ref[1] = sheet::CellRef{0, int16_t(tableview::minColumnWidth()), 0};
    if (!console::runPrompt("set minimum width of cols to \"n  chars", fields)) return;
    int width = fields.ref[1].line;
    // No col is wider than 72 characters, and none narrower than one.
    if (width < 1 || width > tableview::MAX_COL_WIDTH) return;
    sheet::nameStep("minimum width " + std::to_string(width));
    tableview::setMinColumnWidth(width);
    if (!tableview::state().positionScreen && !tableview::setDataWidths()) console::beep();
    sheet::redisplayWorksheet();
}

}  // namespace shell
