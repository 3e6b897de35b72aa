// Cell names (TB): the texts of constant string cells, indexed through the dictionary's user words.
#include <string>
#include <vector>

#include "base/cell_flags.h"
#include "sheet/block_walk.h"
#include "sheet/worksheet.h"
#include "sheet/worksheet_internal.h"
#include "store/dictionary.h"

namespace sheet {

namespace {
Header& hd = internal::headerState();

// User word of an entry held by more than one constant string cell.
constexpr uint32_t DUPLICATE = 0xFFFFFFFFu;

ModelHooks hooks;
}  // namespace

void setModelHooks(const ModelHooks& h) { hooks = h; }

void rebuildNamesIndex() {
    for (Handle e = dictionary::first(); e != 0; e = dictionary::next()) dictionary::setUser(e, 0);
    // The cells col by col along the cell store's leaves, so that neither the register nor a caller's
    // nextCell walk moves. The order is no matter: a text of one cell gets its number, one of more cells
    // DUPLICATE, whichever comes first.
    const int lines = hd.lineCount;
    std::vector<const uint32_t*> runs(size_t(lines / 32 + 1));
    for (int col = 1; col <= hd.colCount; ++col) {
        colRuns(col, lines, runs.data());
        for (size_t r = 0; r < runs.size(); ++r) {
            if (runs[r] == nullptr) continue;
            for (int i = 0; i < 32; ++i) {
                const int line = int(r) * 32 + i;
                const Handle word = runs[r][i];
                if (word == 0 || line < 1 || line > lines) continue;
                uint16_t flags = dictionary::value(word);  // a string cell's word is its entry
                if ((flags & (cell_flags::STRING | cell_flags::FORMULA)) != cell_flags::STRING) continue;
                uint32_t u = dictionary::user(word);
                dictionary::setUser(word, u == 0 ? uint32_t(cellNumber(line, col)) : DUPLICATE);
            }
        }
    }
    hd.namesDirty = false;
}

void refreshNamesIndex() {
    bool replaying = hooks.macroRunning != nullptr && hooks.macroRunning();
    if (hd.namesDirty && !replaying) rebuildNamesIndex();
}

NameResult findName(std::string_view name) {
    refreshNamesIndex();
    Handle e = dictionary::find(text::trimRightView(name));
    uint32_t u = e != 0 ? dictionary::user(e) : 0;
    NameResult r;
    if (u == 0) return r;
    if (u == DUPLICATE) {
        r.outcome = NameOutcome::DUPLICATE;
        return r;
    }
    r.outcome = NameOutcome::FOUND;
    cellPosition(int32_t(u), r.line, r.col);
    return r;
}

std::string nameMessage(std::string_view name, NameOutcome outcome) {
    std::string msg = "name: \"";
    msg += text::trimRightView(name);
    msg += outcome == NameOutcome::DUPLICATE ? "\" duplicate exists" : "\" not found";
    return msg;
}

NameResult findNameShowing(std::string_view name) {
    NameResult r = findName(name);
    if (!r.found() && hooks.showMessage != nullptr) hooks.showMessage(nameMessage(name, r.outcome));
    return r;
}

bool nameExists(std::string_view name) { return dictionary::find(name) != 0; }

}  // namespace sheet
