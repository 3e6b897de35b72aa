// The program's own files beside the user's (FI): a save's new contents before they take the file's
// place, the mark of a pair of files being written, the lock that tells other sessions a file is open,
// and a session's recovery. Their names begin with "." and end in a word no file type has, so that no
// file prompt ever lists them, and they say which file they belong to and which session made them:
//
//   .NAME.EXT.ID.$partial$   new contents of NAME.EXT being written (useless once its session is gone)
//   .NAME.EXT.ID.$backup$    new contents of NAME.EXT written in full, about to take its place
//   .NAME.EXT.ID.$pending$   NAME.EXT and the file made from it are being written (.diw and .dix)
//   .NAME.EXT.lock           NAME.EXT is open in a session (an advisory lock on it tells which)
//   .plexo.ID.$recover$      a session's recovery (a directory)
//
// ID is the process number of the session, followed by "-K" when a file of that name was already there.
// Every file of the first three kinds is held locked by its session while it exists, so that another
// session tells those of running sessions from those that ended.
#pragma once
#include <string>
#include <vector>

namespace files {

enum class OwnKind { PARTIAL, BACKUP, PENDING, RECOVERY };

// The name of an own file for the file at target (a path), in target's directory; attempt 0 gives the
// plain ID, k the ID with "-k".
std::string ownFileName(const std::string& target, OwnKind kind, int attempt = 0);
// The lock file of the file at target.
std::string lockFileName(const std::string& target);

// An own file of a directory, as its name tells: its kind, its path and the file it belongs to (for a
// recovery, nothing).
struct OwnFile {
    OwnKind kind = OwnKind::PARTIAL;
    std::string path;
    std::string target;
};
// The own files of the directory ("" the current one) of the three kinds that carry an ID and of
// recoveries, in name order: those of this user only, each a file (a recovery a directory), not a link.
std::vector<OwnFile> listOwnFiles(const std::string& directory);

// Creates a new own file for target under the first free name (taking its lock) and gives its path;
// the handle (read and write), or -1 after the report. mode: its permissions.
[[nodiscard]] int createOwnFile(const std::string& target, OwnKind kind, std::string& path,
                                unsigned mode = 0600);

// True when the session that made the file (or directory) at path has ended: no one holds its lock.
// A file that cannot be opened counts as in use.
[[nodiscard]] bool ownerEnded(const std::string& path);

}  // namespace files
