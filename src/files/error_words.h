// Error words (FI): the few fixed words in which every operating-system error reaches the message line,
// and the hooks through which the file layer shows them and asks its questions.
#pragma once
#include <string_view>

namespace files {

inline constexpr std::string_view WRITE_PROTECTED = "disk write protected";
inline constexpr std::string_view NOT_READY = "drive not ready";
inline constexpr std::string_view IO_ERROR = "i/o error";
inline constexpr std::string_view PATH_NOT_FOUND = "path not found";
inline constexpr std::string_view INVALID_DRIVE = "invalid drive";
inline constexpr std::string_view DISK_FULL = "disk full";
inline constexpr std::string_view PRINTER_NOT_READY = "printer not ready";

// The word for an errno value. A missing file itself is not an error of this layer: callers that can
// tell it from a missing directory decide before they report ENOENT.
std::string_view errorWord(int errnum);

// How the file layer reaches the user at the moment a call fails or a file would be replaced. The
// console's message and yes/no question are installed at start-up (shell::installHooks). Without them
// messages go unseen and every question is answered no, so that nothing is replaced unasked.
struct UserHooks {
    void (*showMessage)(std::string_view text) = nullptr;  // shown until the user presses a key
    bool (*askYesNo)(std::string_view question) = nullptr;
};
void setUserHooks(const UserHooks& hooks);

void showMessage(std::string_view text);
[[nodiscard]] bool askYesNo(std::string_view question);

// Shows errorWord(errnum) with showMessage, so the user acknowledges it with a key.
void reportError(int errnum);

// While one lives, the file layer's calls report no error (they still fail): for work the user did not
// ask for and must not be stopped by, such as the recovery file, and for callers that tell a failure in
// words of their own (the paging store).
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;
};
bool errorsQuiet();

}  // namespace files
