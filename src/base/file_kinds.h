// File kinds (FI): every kind of file Plexo reads or writes, with the extension its files get and, for
// the kinds the file prompts ask for, the prompt's type letter and the name it shows. The one table the
// prompts, the pick lists, the readers and writers, the command line and the batch runs all go by.
#pragma once
#include <string_view>

namespace file_kinds {

struct FileKind {
    std::string_view ext;   // with its point, in lower case: what a file of the kind is named with
    std::string_view type;  // the extension as the prompts show it ("load .WRK file"); empty: no prompt
    char letter;            // the prompt's type letter ("FW), which the format menus also keep; 0: none
};

inline constexpr FileKind WORKSHEET{".wrk", "WRK", 'W'};
inline constexpr FileKind TABLE{".tab", "TAB", 'D'};
inline constexpr FileKind POSITIONAL_TEXT{".txt", "TXT", 'T'};
inline constexpr FileKind COMMA_TEXT{".cma", "CMA", 'C'};
inline constexpr FileKind DBASE{".dbf", "DBF", 'B'};
inline constexpr FileKind DIF{".dif", "DIF", 'd'};
inline constexpr FileKind PRINT_SETTINGS{".prc", "PRC", 'P'};
inline constexpr FileKind GRAPH{".grc", "GRC", 'G'};
inline constexpr FileKind DIMENSION{".dix", "DIX", 'I'};
inline constexpr FileKind DIMENSION_WORKSHEET{".diw", "DIW", 'i'};
inline constexpr FileKind WKS{".wks", "WKS", 'w'};
// Comma- and tab-separated values: asked for by Plexo's own items of the LOAD and SAVE menus, not on the
// type list.
inline constexpr FileKind CSV{".csv", "CSV", 'v'};
inline constexpr FileKind TSV{".tsv", "TSV", 't'};
// The office programs' workbooks: asked for by their own file prompts, not on the file type list.
inline constexpr FileKind XLSX{".xlsx", "XLSX", 'X'};
inline constexpr FileKind ODS{".ods", "ODS", 'o'};
// Asked for by no prompt: the program's own files.
inline constexpr FileKind PREFERENCES{".prf", "", 0};
inline constexpr FileKind HELP{".hlp", "", 0};

// The kinds the prompts ask for, in the order of the file type list ("FQ).
inline constexpr const FileKind* PROMPT_KINDS[] = {&WORKSHEET, &TABLE, &POSITIONAL_TEXT, &COMMA_TEXT,
                                                   &DBASE,     &DIF,   &PRINT_SETTINGS,  &GRAPH,
                                                   &DIMENSION, &DIMENSION_WORKSHEET, &WKS};

// The kinds only Plexo's own menu items ask for, after the type list's.
inline constexpr const FileKind* OWN_PROMPT_KINDS[] = {&CSV, &TSV, &XLSX, &ODS};

// The kind of a prompt's type letter; nullptr for a letter that names none.
const FileKind* byLetter(char letter);
// The kind whose extension this is (with its point, letter case ignored); nullptr when none has it.
const FileKind* byExtension(std::string_view ext);

}  // namespace file_kinds
