// The office module's C interface (office/plexo_office.h) over its readers and writer. Nothing thrown
// leaves it: a failure, running out of memory included, comes back as a null result and its reason.
#include "office/plexo_office.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "office/office_internal.h"

namespace office {

namespace {

// A book read under its C view, freed together.
struct HeldBook : plexo_office_book {
    // The views in names and cells point into this book's strings, so it must not change once they
    // are built.
    Book book;
    std::vector<plexo_office_text> names;
    std::vector<plexo_office_cell> cells;
};

// Copies nothing: the view is good only while s stays where it is, unchanged. Moving a short
// string would break it too, as its bytes may lie inside the string object.
plexo_office_text textOf(const std::string& s) { return {s.data(), s.size()}; }

// Cuts the reason to what fits and ends it with a NUL: "damaged" in a buffer of 4 bytes becomes
// "dam". Without a buffer the reason is dropped.
void tell(const std::string& reason, char* error, size_t size) {
    if (error == nullptr || size == 0) return;
    size_t n = std::min(reason.size(), size - 1);
    std::memcpy(error, reason.data(), n);
    error[n] = '\0';
}

const plexo_office_book* readBookC(const char* bytes, size_t size, int32_t format, plexo_office_text wanted,
                                   char* error, size_t errorSize) noexcept {
    try {
        // Owned here until release(), so every early return or exception frees the book and its
        // views together.
        auto held = std::make_unique<HeldBook>();
        std::string reason;
        // Any value other than PLEXO_OFFICE_XLSX is taken as ODS.
        BookFormat f = format == PLEXO_OFFICE_XLSX ? BookFormat::XLSX : BookFormat::ODS;
        if (!readBook(std::string_view(bytes, size), f, std::string_view(wanted.data, wanted.length), held->book,
                      reason)) {
            tell(reason, error, errorSize);
            return nullptr;
        }
        const Book& b = held->book;
        // Views are taken only now that readBook has finished filling the strings.
        for (const std::string& n : b.sheetNames) held->names.push_back(textOf(n));
        held->cells.reserve(b.sheet.cells.size());
        for (const BookCell& c : b.sheet.cells)
            held->cells.push_back({c.row, c.col, int32_t(c.kind), c.date ? 1 : 0, c.number, textOf(c.text),
                                   textOf(c.formula), c.formulaRow, c.formulaCol});
        plexo_office_book& v = *held;
        // The array pointers are taken after the last push_back, since a growing vector moves its
        // elements.
        v.sheet_names = held->names.data();
        v.sheet_count = held->names.size();
        v.sheet_index = b.sheetIndex;
        v.sheet_name = textOf(b.sheet.name);
        v.cells = held->cells.data();
        v.cell_count = held->cells.size();
        v.rows = b.sheet.rows;
        v.cols = b.sheet.cols;
        v.beyond = b.sheet.beyond;
        v.origin_to_plexo = b.originToPlexo;
        return held.release();
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so it has to be caught first to get its own
        // reason.
        tell("out of memory", error, errorSize);
    } catch (const std::exception&) {  // the parser's and the library's refusals of the file
        tell("damaged", error, errorSize);
    }
    return nullptr;
}

void freeBookC(const plexo_office_book* book) {
    // The cast back to HeldBook is required: the C struct has no virtual destructor, and the
    // vectors and strings belong to the derived type. Takes only what readBookC returned; null
    // does nothing.
    delete static_cast<const HeldBook*>(book);
}

int32_t writeBookC(int32_t format, int32_t rows, int32_t cols, const plexo_office_cell* cells, size_t count,
                   char** bytes, size_t* size, char* error, size_t errorSize) noexcept {
    *bytes = nullptr;
    *size = 0;
    try {
        // Deep copies of the caller's cells. Their date flag and formula position are not carried
        // over.
        std::vector<BookCell> book(count);
        for (size_t k = 0; k < count; ++k) {
            const plexo_office_cell& c = cells[k];
            BookCell& b = book[k];
            b.row = c.row;
            b.col = c.col;
            b.kind = BookValue(c.kind);
            b.number = c.number;
            b.text.assign(c.text.data, c.text.length);
            b.formula.assign(c.formula.data, c.formula.length);
        }
        std::string out, reason;
        if (!writeBook(format == PLEXO_OFFICE_XLSX ? BookFormat::XLSX : BookFormat::ODS, rows, cols, book, out,
                       reason)) {
            tell(reason, error, errorSize);
            return 0;
        }
        // malloc, so that an empty result is a pointer too and free_bytes needs no size.
        char* copy = static_cast<char*>(std::malloc(out.size() + 1));
        // Joins the path of every other failed allocation below, with *bytes still null.
        if (copy == nullptr) throw std::bad_alloc();
        std::memcpy(copy, out.data(), out.size());
        *bytes = copy;
        *size = out.size();
        return 1;
    } catch (const std::bad_alloc&) {
        tell("out of memory", error, errorSize);
    } catch (const std::exception&) {  // a library's refusal of the workbook
        tell("failed", error, errorSize);
    }
    return 0;
}

void freeBytesC(char* bytes) { std::free(bytes); }

// The initializers go by position and must keep the order of the struct's members.
constexpr plexo_office_functions FUNCTIONS = {PLEXO_OFFICE_VERSION, readBookC, freeBookC, writeBookC,
                                              freeBytesC};

}  // namespace

}  // namespace office

// C linkage keeps the name unmangled, so that it can be looked up as PLEXO_OFFICE_ENTRY. The table
// is static and lives as long as the module is loaded.
extern "C" __attribute__((visibility("default"))) const plexo_office_functions* plexo_office_entry(void) {
    return &office::FUNCTIONS;
}
