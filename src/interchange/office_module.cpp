// The office module, found and loaded at the first office file; its C interface turned back into the
// office books of office/book.h.
#include "interchange/office_module.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <memory>

#include "office/plexo_office.h"

// The module's entry when its code is linked into this program; null in the program itself, which
// loads the module instead.
extern "C" const plexo_office_functions* plexo_office_entry(void) __attribute__((weak));

namespace office_module {

namespace {

struct State {
    std::vector<std::string> dirs;
    const plexo_office_functions* loaded = nullptr;
};
State state;

const std::string NEED = std::string("office files need ") + PLEXO_OFFICE_FILE + ":";

bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

plexo_office_text textOf(std::string_view s) { return {s.data(), s.size()}; }
std::string stringOf(const plexo_office_text& t) { return t.length == 0 ? std::string() : std::string(t.data, t.length); }

}  // namespace

void setDirectories(std::vector<std::string> dirs) { state.dirs = std::move(dirs); }

std::vector<std::string> loadFailure(std::string_view systemText, std::string_view path) {
    std::string_view reason = systemText;
    std::string prefix = std::string(path) + ": ";
    if (reason.substr(0, prefix.size()) == prefix) reason.remove_prefix(prefix.size());
    // "libzip.so.4: cannot open shared object file: ...": a library the module needs is missing.
    size_t colon = reason.find(": ");
    std::string_view first = reason.substr(0, colon);
    if (colon != std::string_view::npos && first.find(' ') == std::string_view::npos &&
        first.find(".so") != std::string_view::npos)
        return {"office files need " + std::string(first) + ":", std::string(reason.substr(colon + 2))};
    return {NEED, std::string(reason)};
}

const plexo_office_functions* loadFrom(const std::vector<std::string>& dirs, std::vector<std::string>& why) {
    why.clear();
    for (const std::string& dir : dirs) {
        std::string path = dir + "/" + PLEXO_OFFICE_FILE;
        if (!isFile(path)) continue;
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            const char* text = dlerror();
            why = loadFailure(text != nullptr ? text : "cannot be loaded", path);
            return nullptr;
        }
        using Entry = const plexo_office_functions* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(lib, PLEXO_OFFICE_ENTRY));
        const plexo_office_functions* f = entry != nullptr ? entry() : nullptr;
        if (f == nullptr) {
            why = {NEED, path + " has no " + PLEXO_OFFICE_ENTRY};
        } else if (f->version != PLEXO_OFFICE_VERSION) {
            why = {NEED, path + " is of version " + std::to_string(f->version) + ", not " +
                             std::to_string(PLEXO_OFFICE_VERSION)};
        } else {
            return f;  // stays loaded for the session
        }
        dlclose(lib);
        return nullptr;
    }
    why = {NEED, dirs.empty() ? "not found" : "not found in"};
    for (size_t k = 0; k < dirs.size(); ++k) why.push_back(dirs[k] + (k + 1 < dirs.size() ? "," : ""));
    return nullptr;
}

const plexo_office_functions* functions(std::vector<std::string>& why) {
    why.clear();
    if (state.loaded == nullptr && plexo_office_entry != nullptr) state.loaded = plexo_office_entry();
    if (state.loaded == nullptr) state.loaded = loadFrom(state.dirs, why);
    return state.loaded;
}

bool readBook(std::string_view bytes, office::BookFormat format, std::string_view wanted, office::Book& book,
              std::string& error, std::vector<std::string>& why) {
    book = office::Book{};
    const plexo_office_functions* f = functions(why);
    if (f == nullptr) return false;
    char reason[256] = "";
    const plexo_office_book* b =
        f->read_book(bytes.data(), bytes.size(), format == office::BookFormat::XLSX ? PLEXO_OFFICE_XLSX : PLEXO_OFFICE_ODS,
                     textOf(wanted), reason, sizeof reason);
    if (b == nullptr) {
        error = reason;
        return false;
    }
    std::unique_ptr<const plexo_office_book, void (*)(const plexo_office_book*)> held(b, f->free_book);
    for (size_t k = 0; k < b->sheet_count; ++k) book.sheetNames.push_back(stringOf(b->sheet_names[k]));
    book.sheetIndex = b->sheet_index;
    book.originToPlexo = b->origin_to_plexo;
    office::BookSheet& sheet = book.sheet;
    sheet.name = stringOf(b->sheet_name);
    sheet.rows = b->rows;
    sheet.cols = b->cols;
    sheet.beyond = long(b->beyond);
    sheet.cells.resize(b->cell_count);
    for (size_t k = 0; k < b->cell_count; ++k) {
        const plexo_office_cell& c = b->cells[k];
        office::BookCell& out = sheet.cells[k];
        out.row = c.row;
        out.col = c.col;
        out.kind = office::BookValue(c.kind);
        out.date = c.date != 0;
        out.number = c.number;
        out.text = stringOf(c.text);
        out.formula = stringOf(c.formula);
        out.formulaRow = c.formula_row;
        out.formulaCol = c.formula_col;
    }
    return true;
}

bool writeBook(office::BookFormat format, int32_t rows, int32_t cols, const std::vector<office::BookCell>& cells,
               std::string& bytes, std::string& error, std::vector<std::string>& why) {
    bytes.clear();
    const plexo_office_functions* f = functions(why);
    if (f == nullptr) return false;
    std::vector<plexo_office_cell> view;
    view.reserve(cells.size());
    for (const office::BookCell& c : cells)
        view.push_back({c.row, c.col, int32_t(c.kind), c.date ? 1 : 0, c.number, textOf(c.text), textOf(c.formula),
                        c.formulaRow, c.formulaCol});
    char reason[256] = "";
    char* out = nullptr;
    size_t size = 0;
    if (!f->write_book(format == office::BookFormat::XLSX ? PLEXO_OFFICE_XLSX : PLEXO_OFFICE_ODS, rows, cols,
                       view.data(), view.size(), &out, &size, reason, sizeof reason)) {
        error = reason;
        return false;
    }
    std::unique_ptr<char, void (*)(char*)> held(out, f->free_bytes);
    bytes.assign(out, size);
    return true;
}

}  // namespace office_module
