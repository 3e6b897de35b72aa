// The print device (FI): "prn", "lpt1" and "lpt2" (any letter case) are the system print queue; any other
// name is a file, created at the first print of the run and kept open until the program ends.
//
// The queue takes jobs. A job is a pipe; at its first bytes an `lp` of its own session (so that a hang-up
// of the terminal or a signal to this program's group leaves it running) starts reading it. endPrintJob
// closes the pipe, which hands the job to the queue, and waits for lp's answer. From its start the pipe is
// named to the termination signal's hand-over (files/temporary_file.h), so a job being written when the
// program is ended by a signal or a closed terminal still reaches the queue; for that the writers flush
// each line with flushPrintDevice, and never write more than a pipe holds (64 KB) between two flushes.
#pragma once
#include <string_view>

#include "files/file_rec.h"

namespace files {

// True when the name stands for the system print queue rather than a file.
bool isPrintQueue(std::string_view device);

// Attaches the print device to rec with an empty write buffer: for a file, opening it first if this is
// the first print of the run; for the queue, opening a job named jobName (the worksheet's name; "Plexo"
// when empty) unless one is being written. Write with the record's write operations and
// flushPrintDevice; never commit or abandon it. False after a report.
[[nodiscard]] bool openPrintDevice(FileRec& rec, std::string_view jobName = {});
// Flushes rec (any record). For the queue's job, the first bytes start its lp; when none can be started
// "printer not ready" is shown, the job dropped and rec marked failed.
void flushPrintDevice(FileRec& rec);
// The end of a printed line: the queue's job is flushed (so that a signal hands over every line written),
// any other record writes when its buffer is full, as its other writes do.
void endPrintedLine(FileRec& rec);
// Tells whether the device can take output: a file is opened (created) if needed, the queue needs an
// `lp` on PATH. Shows "printer not ready" (or the file's error) and returns false when it cannot.
[[nodiscard]] bool printerReady();
// Hands the job being written (if any) to the queue and waits a bounded time for lp: false, after
// "printer not ready" (unless a failure of the job was shown already), when lp refused it or never
// answered. A job without bytes is no job. Does nothing for a file, which keeps every byte as written.
[[nodiscard]] bool endPrintJob();
// A job is being written to the queue.
bool printJobPending();
// Starts the system's `lp` (found on PATH, run with this argument vector and never through a shell) in a
// session of its own, with standard input from inputFd (-1: /dev/null) and its output to /dev/null, so
// that it never writes over the screen. The process id, or -1 when it could not be started.
int spawnLp(const char* const* args, int inputFd);
// Waits for an lp started by spawnLp, at most a few seconds (one that hangs is ended): true when it
// ended with success.
bool waitLp(int pid);
// At shutdown: hands over a pending job and closes the device file if it was opened. Afterwards the next
// print opens it anew. It is also the device's reset: nothing is left open for the next run.
void closePrintDevice();

}  // namespace files
