// Printing a picture (FI): one job of the system print queue, or a numbered file beside the print device file.
#include "files/picture_print.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "base/options.h"
#include "base/pstring.h"
#include "files/error_words.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "files/print_device.h"

namespace files {

namespace {

// Numbers run from 1 to this, which keeps them to the three digits pictureFileName pads to.
constexpr int MAX_PICTURE_NUMBER = 999;

// Writes all bytes; the errno of the failure, ENOSPC for a short write, 0 when all were written.
int writeAll(int fd, const std::vector<uint8_t>& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // A signal came before any byte was taken: the same rest is tried again, as done has
            // not moved.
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

// One job of its own: whatever text job was being written goes first.
PicturePrintResult printToQueue(const std::vector<uint8_t>& bytes, std::string_view jobName) {
    // openPrintDevice joins a job that is already open and ignores the new name, so without this
    // the picture would be appended to the pending text.
    if (!endPrintJob()) return failure(PRINTER_NOT_READY);
    FileRec rec;
    if (!openPrintDevice(rec, jobName)) return failure(PRINTER_NOT_READY);
    // In pieces a pipe holds, each flushed: the first starts the job's lp.
    constexpr size_t PIECE = 4096;
    // 10000 bytes go as 4096, 4096 and 1808. Until the first flush starts lp nobody reads the
    // pipe, so writing a large picture in one go could block for good.
    for (size_t at = 0; at < bytes.size() && !rec.failed; at += PIECE) {
        writeBytes(rec, bytes.data() + at, int(std::min(PIECE, bytes.size() - at)));
        flushPrintDevice(rec);
    }
    // Kept apart from endPrintJob's answer, which is also true when the job was already dropped
    // for want of an lp, and may be true for a picture cut short. The job is ended even after a
    // failed write, so that the pipe is closed.
    bool written = !rec.failed;
    if (!endPrintJob() || !written) return failure(PRINTER_NOT_READY);
    PicturePrintResult r;
    r.printed = true;
    return r;
}

PicturePrintResult printBesideDevice(const std::string& device, const std::vector<uint8_t>& png,
                                     std::string_view ext) {
    for (int n = 1; n <= MAX_PICTURE_NUMBER; ++n) {
        std::string name = pictureFileName(device, n, ext);
        std::string path = hostPath(name);
        // O_EXCL makes the test for a free name and the creation one step: an existing file is
        // never overwritten, even one that appears meanwhile.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return failure(errorWord(errno));
        }
        int err = writeAll(fd, png);
        // close can be the first to report a failed write; an earlier error is kept, being the
        // cause.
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

std::string pictureFileName(const std::string& deviceName, int number, std::string_view ext) {
    size_t slash = deviceName.find_last_of("/\\");
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The first dot after the last separator ends the stem, so dots in directories do not count:
    // "out.d/my.plot.prn" with 7 gives "out.d/my-007.png".
    size_t dot = deviceName.find('.', start);
    std::string stem = deviceName.substr(0, dot == std::string::npos ? deviceName.size() : dot);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", number);
    return stem + "-" + digits + "." + std::string(ext);
}

PictureFormat pictureFormat() {
    std::string device = text::lowerCase(trimBlanks(options::get().printDevice.view()));
    if (isPrintQueue(device)) return PictureFormat::PNG;
    auto endsWith = [&](std::string_view e) {
        // The size test must come first: for a shorter name the subtraction would wrap and substr
        // throw.
        return device.size() >= e.size() && std::string_view(device).substr(device.size() - e.size()) == e;
    };
    if (endsWith(".svg")) return PictureFormat::SVG;
    if (endsWith(".pdf")) return PictureFormat::PDF;
    return PictureFormat::PNG;
}

PicturePrintResult printPicture(const std::vector<uint8_t>& bytes, PictureFormat format, std::string_view jobName) {
    // An empty job never starts lp, and endPrintJob would count it as a success.
    if (bytes.empty()) return failure(IO_ERROR);
    std::string device(trimBlanks(options::get().printDevice.view()));
    if (isPrintQueue(device)) return printToQueue(bytes, jobName);
    const char* ext = format == PictureFormat::SVG ? "svg" : format == PictureFormat::PDF ? "pdf" : "png";
    return printBesideDevice(device, bytes, ext);
}

}  // namespace files
