// File kinds (FI): the look-ups of the table.
#include "base/file_kinds.h"

namespace file_kinds {

namespace {

constexpr const FileKind* ALL[] = {&WORKSHEET,
                                   &TABLE,
                                   &POSITIONAL_TEXT,
                                   &COMMA_TEXT,
                                   &DBASE,
                                   &DIF,
                                   &PRINT_SETTINGS,
                                   &GRAPH,
                                   &DIMENSION,
                                   &DIMENSION_WORKSHEET,
                                   &WKS,
                                   &CSV,
                                   &TSV,
                                   &XLSX,
                                   &ODS,
                                   &PREFERENCES,
                                   &HELP};

constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

constexpr bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// Each extension is in lower case and each type its extension in capitals (a prompt shows the extension
// it opens); extensions and letters are each one kind's, and every kind with a letter is on the type list
// or among Plexo's own.
constexpr bool wellFormed() {
    size_t lettered = 0;
    constexpr size_t COUNT = sizeof ALL / sizeof ALL[0];
    for (size_t n = 0; n < COUNT; ++n) {
        const FileKind* k = ALL[n];
        if (k->ext.size() < 2 || k->ext[0] != '.') return false;
        std::string_view e = k->ext.substr(1);
        if (k->type.empty() != (k->letter == 0)) return false;
        if (!k->type.empty() && k->type.size() != e.size()) return false;
        for (size_t i = 0; i < e.size(); ++i) {
            if (e[i] >= 'A' && e[i] <= 'Z') return false;
            if (!k->type.empty() && k->type[i] != upper(e[i])) return false;
        }
        for (size_t m = n + 1; m < COUNT; ++m) {
            const FileKind* other = ALL[m];
            if (sameLetters(other->ext, k->ext) || (k->letter != 0 && other->letter == k->letter)) return false;
        }
        if (k->letter != 0) ++lettered;
    }
    return lettered == sizeof PROMPT_KINDS / sizeof PROMPT_KINDS[0] + sizeof OWN_PROMPT_KINDS / sizeof OWN_PROMPT_KINDS[0];
}
static_assert(wellFormed());

}  // namespace

const FileKind* byLetter(char letter) {
    if (letter == 0) return nullptr;
    for (const FileKind* k : PROMPT_KINDS) {
        if (k->letter == letter) return k;
    }
    for (const FileKind* k : OWN_PROMPT_KINDS) {
        if (k->letter == letter) return k;
    }
    return nullptr;
}

const FileKind* byExtension(std::string_view ext) {
    for (const FileKind* k : ALL) {
        if (sameLetters(k->ext, ext)) return k;
    }
    return nullptr;
}

}  // namespace file_kinds
