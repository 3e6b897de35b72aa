// The print device (FI): a file, or a pipe into the system print queue's `lp`.
#include "files/print_device.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <vector>
#include <string>

#include "base/options.h"
#include "base/pstring.h"
#include "files/error_words.h"
#include "files/file_system.h"

namespace files {

namespace {

struct PrintDeviceState {
    bool opened = false;
    bool deviceIsQueue = false;
    int deviceHandle = -1;
    pid_t queuePid = -1;  // the lp process reading the pipe, when the device is the queue
};

PrintDeviceState state;

// Starts `lp` reading a pipe.
bool startQueue() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // A queue process that ends early must give write errors, not end this program.
    ::signal(SIGPIPE, SIG_IGN);
    const char* const args[] = {"lp", nullptr};
    int pid = spawnLp(args, fds[0]);
    ::close(fds[0]);
    if (pid < 0) {
        ::close(fds[1]);
        return false;
    }
    state.queuePid = pid;
    state.deviceHandle = fds[1];
    return true;
}

// The queue process is still there to take output.
bool queueAlive() {
    if (state.queuePid < 0) return false;
    int status;
    pid_t r = ::waitpid(state.queuePid, &status, WNOHANG);
    if (r == 0) return true;
    state.queuePid = -1;
    return false;
}

bool openDevice() {
    if (state.opened) return true;
    std::string_view name = trimBlanks(options::get().printDevice.view());
    state.deviceIsQueue = isPrintQueue(name);
    if (state.deviceIsQueue) {
        if (!startQueue()) {
            showMessage(PRINTER_NOT_READY);
            return false;
        }
    } else {
        int fd = createFile(hostPath(name));
        if (fd < 0) return false;
        state.deviceHandle = fd;
    }
    state.opened = true;
    return true;
}

}  // namespace

int spawnLp(const char* const* args, int inputFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> copies;
    for (const char* const* a = args; *a != nullptr; ++a) copies.emplace_back(*a);
    std::vector<char*> argv;
    for (std::string& c : copies) argv.push_back(c.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, "lp", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? int(pid) : -1;
}

bool isPrintQueue(std::string_view device) {
    std::string name = text::lowerCase(trimBlanks(device));
    return name == "prn" || name == "lpt1" || name == "lpt2";
}

bool openPrintDevice(FileRec& rec) {
    if (!openDevice()) return false;
    rec.handle = state.deviceHandle;
    rec.bufPos = 0;
    rec.bufFill = BUFFER_SIZE;
    rec.atEnd = false;
    rec.failed = false;
    rec.backupPath.clear();
    rec.targetPath.clear();
    rec.stage.clear();  // a printer gets each buffer as it fills
    rec.stagePos = rec.stageFill = 0;
    return true;
}

void flushPrintDevice(FileRec& rec) { flush(rec); }

bool printerReady() {
    if (!openDevice()) return false;
    if (!state.deviceIsQueue || queueAlive()) return true;
    // The queue process has gone (it refused the job): the next print starts a new one.
    ::close(state.deviceHandle);
    state.deviceHandle = -1;
    state.opened = false;
    showMessage(PRINTER_NOT_READY);
    return false;
}

void closePrintDevice() {
    if (!state.opened) return;
    if (state.deviceHandle >= 0) ::close(state.deviceHandle);
    if (state.queuePid >= 0) {
        // The job is queued once lp has read to the end; give it a few seconds, never hang the exit.
        for (int i = 0; i < 500; ++i) {
            int status;
            pid_t r = ::waitpid(state.queuePid, &status, WNOHANG);
            if (r != 0) break;
            struct timespec pause = {0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    state = PrintDeviceState();
}

}  // namespace files
