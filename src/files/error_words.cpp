// Error words (FI): errno values mapped to the words the user sees, and the hooks that show them.
#include "files/error_words.h"

#include <cerrno>

namespace files {

namespace {
UserHooks userHooks;
int quietDepth = 0;
}

std::string_view errorWord(int errnum) {
    switch (errnum) {
        case EROFS:
        case EACCES:
        case EPERM:
            return WRITE_PROTECTED;
        case ENXIO:
        case ENODEV:
        case EBUSY:
            return NOT_READY;
        case ENOENT:
        case ENOTDIR:
            return PATH_NOT_FOUND;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:  // over the size the medium or the process may write: no more room, as a full disk
            return DISK_FULL;
        case EPIPE:  // the only pipe written is the one to the print queue
            return PRINTER_NOT_READY;
        default:
            return IO_ERROR;
    }
}

void setUserHooks(const UserHooks& hooks) { userHooks = hooks; }

void showMessage(std::string_view text) {
    if (userHooks.showMessage != nullptr) userHooks.showMessage(text);
}

bool askYesNo(std::string_view question) {
    return userHooks.askYesNo != nullptr && userHooks.askYesNo(question);
}

void reportError(int errnum) {
    if (quietDepth == 0) showMessage(errorWord(errnum));
}

QuietErrors::QuietErrors() { ++quietDepth; }
QuietErrors::~QuietErrors() { --quietDepth; }
bool errorsQuiet() { return quietDepth > 0; }

}  // namespace files
