// Locks of the files a session has open (FI): an advisory lock on a lock file beside the file tells a
// second session that the file is open elsewhere, as editors do. The lock goes with the session, also
// when it is killed; the lock file is removed when the session lets the file go.
#pragma once
#include <string>

namespace files {

// Takes the lock of the file at path (as the file system names it) for this session: true when the
// session holds it now (or already did), or when no lock can be made there (a directory that cannot be
// written); false when another session holds it, and then nothing is taken.
[[nodiscard]] bool takeLock(const std::string& path);
// Lets the file go (nothing when the session does not hold its lock).
void dropLock(const std::string& path);
void dropAllLocks();
// Another session holds the lock of the file at path.
[[nodiscard]] bool lockedElsewhere(const std::string& path);

}  // namespace files
