// Trusted start pages (FI): the start-up worksheets whose start macro the user agreed to run, each kept
// by its path and a SHA-256 hash of its contents, so that a start page runs its macro without a question
// only while it is the file the user said yes to.
//
// The store is the file "trusted-start-pages" in the user's data directory: $XDG_DATA_HOME/plexo, or
// $HOME/.local/share/plexo when XDG_DATA_HOME is unset or not an absolute path. One line per page: 64
// hexadecimal digits of the hash, a blank, the absolute path. It is written whole through a temporary
// file renamed over it; the directory is made readable by the user alone.
#pragma once
#include <string>

namespace files {

enum class StartPageTrust {
    TRUSTED,           // remembered with exactly these contents
    NEW,               // never agreed to (or the file cannot be read)
    CHANGED,           // agreed to with other contents
    OTHERS_CAN_WRITE,  // another user can change the file, or replace it in its directory: always asked
};

// How the start page at path stands, with hash set to the hash of the contents judged (empty when the
// file cannot be read or others can write it). A file others can write is never TRUSTED, whatever the
// store says: its group or others may write it, it belongs to another user, or its directory lets
// another user replace it (writable by group or others without the sticky bit, or another user's).
StartPageTrust startPageTrust(const std::string& path, std::string& hash);

// Remembers the file at path with the hash startPageTrust gave for it (in place of an earlier entry for
// the path): what the user agreed to, even should the file have changed since. False, with the store
// unchanged, when there is no such hash, no data directory, or the store cannot be written.
[[nodiscard]] bool trustStartPage(const std::string& path, const std::string& hash);

// The store's path; empty when neither XDG_DATA_HOME nor HOME gives a data directory.
std::string trustStorePath();

// The SHA-256 of a file's bytes in 64 lower-case hexadecimal digits; empty when it cannot be read.
std::string fileHash(const std::string& path);

}  // namespace files
