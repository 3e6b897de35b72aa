// The office module (plexo_office.so, office/plexo_office.h): found and loaded at the first office file
// read or written, so that its libraries cost nothing at any other start. A program that links the
// module's code in (the tests, the fuzz targets, the benchmarks) uses that copy and loads nothing.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "office/book.h"

struct plexo_office_functions;

namespace office_module {

// The directories searched for the module, in order (the program's entry sets them: beside the
// executable, lib/plexo beside its bin directory, then the library directory it was built for).
void setDirectories(std::vector<std::string> dirs);

// The module's functions: the linked copy, else the module loaded from the first of the directories
// that holds one, loaded once for the session. Null when there is none or it cannot be loaded, with the
// parts of the message that says why in why ("office files need plexo_office.so:", "not found in DIR").
const plexo_office_functions* functions(std::vector<std::string>& why);
// The module loaded from the first of dirs that holds one, whether a copy is linked or not; each call
// loads afresh (the system keeps one copy of a library loaded twice). Null as above.
const plexo_office_functions* loadFrom(const std::vector<std::string>& dirs, std::vector<std::string>& why);
// The message's parts for a load the system refused with its text (dlerror) for the module at path:
// the library it misses is named in place of the module when that is the reason.
std::vector<std::string> loadFailure(std::string_view systemText, std::string_view path);

// The workbook in bytes through the module (as office::readBook of the module: office/office_internal.h).
// False with why empty when the bytes are no such workbook (error holds the reason), with why holding
// the message's parts when the module is not there.
[[nodiscard]] bool readBook(std::string_view bytes, office::BookFormat format, std::string_view wanted,
                            office::Book& book, std::string& error, std::vector<std::string>& why);
// The bytes of a workbook of one sheet through the module (as office::writeBook of the module). False as
// readBook.
[[nodiscard]] bool writeBook(office::BookFormat format, int32_t rows, int32_t cols,
                             const std::vector<office::BookCell>& cells, std::string& bytes, std::string& error,
                             std::vector<std::string>& why);

}  // namespace office_module
