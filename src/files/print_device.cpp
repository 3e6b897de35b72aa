// The print device (FI): a file, or jobs piped into the system print queue's `lp`.
#include "files/print_device.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/options.h"
#include "base/pstring.h"
#include "files/error_words.h"
#include "files/file_system.h"
#include "files/temporary_file.h"

namespace files {

namespace {

constexpr std::string_view DEFAULT_JOB_NAME = "Plexo";
// How long lp may take to queue a job: it copies the text to the scheduler and ends.
constexpr int LP_WAIT_MS = 10000;

struct PrintDeviceState {
    bool fileOpened = false;
    int fileHandle = -1;
    // The job being written to the queue: a pipe, and the lp that reads it once the first bytes are in.
    int jobHandle = -1;   // the pipe's writing end
    int jobReader = -1;   // its reading end, kept until lp takes it
    pid_t jobPid = -1;
    std::string jobName;
    bool jobReported = false;  // a failure was shown when it happened
};

PrintDeviceState state;

std::string_view deviceName() { return trimBlanks(options::get().printDevice.view()); }

// An executable lp in a directory of PATH.
bool lpOnPath() {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "";
    size_t at = 0;
    for (;;) {
        size_t colon = dirs.find(':', at);
        std::string_view dir = dirs.substr(at, colon == std::string_view::npos ? std::string_view::npos : colon - at);
        // An empty entry is the current directory.
        std::string candidate = dir.empty() ? std::string(".") : std::string(dir);
        candidate += "/lp";
        if (::access(candidate.c_str(), X_OK) == 0) return true;
        if (colon == std::string_view::npos) return false;
        at = colon + 1;
    }
}

void closeJob() {
    if (state.jobHandle >= 0) ::close(state.jobHandle);
    if (state.jobReader >= 0) ::close(state.jobReader);
    state.jobHandle = state.jobReader = -1;
    state.jobPid = -1;
    state.jobName.clear();
    state.jobReported = false;
}

bool openJob(std::string_view jobName) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    // A queue process that ends early must give write errors, not end this program.
    ::signal(SIGPIPE, SIG_IGN);
    // Room for what is written before the first flush starts lp (a failure leaves the usual 64 KB).
    (void)::fcntl(fds[1], F_SETPIPE_SZ, 1 << 20);
    state.jobReader = fds[0];
    state.jobHandle = fds[1];
    state.jobPid = -1;
    state.jobName = jobName.empty() ? std::string(DEFAULT_JOB_NAME) : std::string(jobName);
    state.jobReported = false;
    return true;
}

// Bytes wait in the pipe and nobody reads them yet.
bool jobWaitingForLp() {
    if (state.jobHandle < 0 || state.jobPid >= 0) return false;
    int waiting = 0;
    return ::ioctl(state.jobReader, FIONREAD, &waiting) == 0 && waiting > 0;
}

// The lp of the job, reading the pipe; from now on a termination signal hands the job over.
bool startLp() {
    const char* const args[] = {"lp", "-t", state.jobName.c_str(), nullptr};
    int pid = spawnLp(args, state.jobReader);
    if (pid < 0) return false;
    ::close(state.jobReader);
    state.jobReader = -1;
    state.jobPid = pid;
    registerPrintJob(state.jobHandle);
    return true;
}

bool openFileDevice() {
    if (state.fileOpened) return true;
    int fd = createFile(hostPath(deviceName()));
    if (fd < 0) return false;
    state.fileHandle = fd;
    state.fileOpened = true;
    return true;
}

void pause10ms() {
    struct timespec pause = {0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
}

}  // namespace

int spawnLp(const char* const* args, int inputFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // Its own session: the terminal's hang-up and signals to this program's group do not reach it, so a
    // job is finished even when the program is not. Default signal handling, whatever this program set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> copies;
    for (const char* const* a = args; *a != nullptr; ++a) copies.emplace_back(*a);
    std::vector<char*> argv;
    for (std::string& c : copies) argv.push_back(c.data());
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, "lp", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? int(pid) : -1;
}

bool waitLp(int pid) {
    for (int waited = 0; waited < LP_WAIT_MS; waited += 10) {
        int status;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (r < 0 && errno != EINTR) return false;
        pause10ms();
    }
    // An lp that never answers has not queued the job: it is ended, and the user told so.
    ::kill(pid, SIGKILL);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

bool isPrintQueue(std::string_view device) {
    std::string name = text::lowerCase(trimBlanks(device));
    return name == "prn" || name == "lpt1" || name == "lpt2";
}

bool openPrintDevice(FileRec& rec, std::string_view jobName) {
    if (isPrintQueue(deviceName())) {
        if (state.jobHandle < 0 && !openJob(jobName)) {
            showMessage(PRINTER_NOT_READY);
            return false;
        }
        rec.handle = state.jobHandle;
    } else {
        if (!openFileDevice()) return false;
        rec.handle = state.fileHandle;
    }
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

void flushPrintDevice(FileRec& rec) {
    flush(rec);
    if (rec.handle < 0 || rec.handle != state.jobHandle) return;
    // The write error was shown when it happened ("printer not ready" for a queue that went away).
    if (rec.failed) state.jobReported = true;
    if (jobWaitingForLp() && !startLp()) {
        // No lp to take the job: it is dropped, and the record writes nothing more.
        showMessage(PRINTER_NOT_READY);
        closeJob();
        rec.handle = -1;
        rec.failed = true;
    }
}

void endPrintedLine(FileRec& rec) {
    if (rec.handle >= 0 && rec.handle == state.jobHandle) flushPrintDevice(rec);
}

bool printerReady() {
    if (!isPrintQueue(deviceName())) return openFileDevice();
    if (lpOnPath()) return true;
    showMessage(PRINTER_NOT_READY);
    return false;
}

bool printJobPending() { return state.jobHandle >= 0; }

bool endPrintJob() {
    if (state.jobHandle < 0) return true;
    pid_t pid = state.jobPid;
    bool reported = state.jobReported;
    registerPrintJob(-1);
    closeJob();  // lp sees the end of the job
    if (pid < 0) return true;  // nothing was written: no job
    bool taken = waitLp(pid);
    if (!taken && !reported) showMessage(PRINTER_NOT_READY);
    return taken;
}

void closePrintDevice() {
    (void)endPrintJob();  // a refusal was shown
    if (state.fileHandle >= 0) ::close(state.fileHandle);
    state = PrintDeviceState();
}

}  // namespace files
