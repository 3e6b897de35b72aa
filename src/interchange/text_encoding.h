// Encodings of text files (IO): whether another program wrote a DIF or text file in UTF-8 or in code
// page 437, and the bytes Plexo writes for its texts, by the encoding option.
#pragma once
#include <string>
#include <string_view>

namespace interchange {

enum class FileEncoding : unsigned char { CP437, UTF8 };

// UTF8 when the whole file (name + ext, found as openRead finds it) is valid UTF-8 with some character
// beyond ASCII, CP437 otherwise (a file not found too: its load reports that).
FileEncoding detectEncoding(std::string_view name, std::string_view ext);
// A text of a file in that encoding, in code page 437 (one byte per character); characters without a
// code page 437 form become "?" and are counted in unmapped.
std::string textFrom(std::string_view bytes, FileEncoding encoding, size_t* unmapped = nullptr);
// A code page 437 text as Plexo's DIF and text files hold it: as it stands, or in UTF-8 when the global
// options ask for it.
std::string textForFile(std::string_view cp437);

}  // namespace interchange
