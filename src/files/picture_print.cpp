// Printing a picture (FI): lp with a file, or a numbered PNG beside the print device file.
#include "files/picture_print.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/options.h"
#include "files/error_words.h"
#include "files/file_system.h"
#include "files/print_device.h"

namespace files {

namespace {

constexpr int MAX_PICTURE_NUMBER = 999;

// Writes all bytes; the errno of the failure, ENOSPC for a short write, 0 when all were written.
int writeAll(int fd, const std::vector<uint8_t>& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += size_t(n);
    }
    return 0;
}

PicturePrintResult failure(std::string_view word) {
    PicturePrintResult r;
    r.errorText = std::string(word);
    return r;
}

// Runs lp on the file and waits for it a bounded time; true when it took the job.
bool runLp(const std::string& path) {
    const char* const args[] = {"lp", path.c_str(), nullptr};
    int pid = spawnLp(args, -1);
    if (pid < 0) return false;
    // lp copies the file into the queue and ends; one that hangs must not hang the program.
    for (int i = 0; i < 1000; ++i) {
        int status;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0) return false;
        struct timespec pause = {0, 10 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

PicturePrintResult printToQueue(const std::vector<uint8_t>& png) {
    const char* dir = ::getenv("TMPDIR");
    std::string path = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/plexo-graph-XXXXXX.png";
    int fd = ::mkstemps(path.data(), 4);
    if (fd < 0) return failure(PRINTER_NOT_READY);
    int err = writeAll(fd, png);
    if (::close(fd) != 0 && err == 0) err = errno;
    bool taken = err == 0 && runLp(path);
    ::unlink(path.c_str());
    if (!taken) return failure(PRINTER_NOT_READY);
    PicturePrintResult r;
    r.printed = true;
    return r;
}

PicturePrintResult printBesideDevice(const std::string& device, const std::vector<uint8_t>& png) {
    for (int n = 1; n <= MAX_PICTURE_NUMBER; ++n) {
        std::string name = pictureFileName(device, n);
        std::string path = hostPath(name);
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failure(errorWord(errno));
        }
        int err = writeAll(fd, png);
        if (::close(fd) != 0 && err == 0) err = errno;
        if (err != 0) {
            ::unlink(path.c_str());
            return failure(errorWord(err));
        }
        PicturePrintResult r;
        r.printed = true;
        r.fileWritten = name;
        return r;
    }
    return failure(DISK_FULL);
}

}  // namespace

std::string pictureFileName(const std::string& deviceName, int number) {
    size_t slash = deviceName.find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = deviceName.find('.', start);
    std::string stem = deviceName.substr(0, dot == std::string::npos ? deviceName.size() : dot);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return stem + "-" + digits + ".png";
}

PicturePrintResult printPng(const std::vector<uint8_t>& png) {
    if (png.empty()) return failure(IO_ERROR);
    std::string device(trimBlanks(options::get().printDevice.view()));
    if (isPrintQueue(device)) return printToQueue(png);
    return printBesideDevice(device, png);
}

}  // namespace files
