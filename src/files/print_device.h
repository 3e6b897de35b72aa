// The print device (FI): opened at the first print of the run and kept open until the program ends.
// "prn", "lpt1" and "lpt2" (any letter case) are the system print queue, fed through the standard input
// of an `lp` process; any other name is a file, created when it is first printed to.
#pragma once
#include "files/file_rec.h"

namespace files {

// True when the name stands for the system print queue rather than a file.
bool isPrintQueue(std::string_view device);

// Attaches the print device to rec with an empty write buffer, opening it first if this is the first
// print of the run. Write with the record's write operations and end with flushPrintDevice; never
// commit or abandon it. False after a report ("printer not ready" for a queue that cannot be reached).
[[nodiscard]] bool openPrintDevice(FileRec& rec);
void flushPrintDevice(FileRec& rec);
// Opens the device if needed and tells whether it can take output; shows "printer not ready" and
// returns false when it cannot.
[[nodiscard]] bool printerReady();
// Starts the system's `lp` (found on PATH, run with this argument vector and never through a shell) with
// standard input from inputFd (-1: /dev/null) and its output to /dev/null, so that it never writes over the
// screen. The process id, or -1 when it could not be started.
int spawnLp(const char* const* args, int inputFd);
// At shutdown: closes the device if it was opened (the queue then receives the job). Afterwards the
// next print opens it anew. It is also the device's reset: nothing is left open for the next run.
void closePrintDevice();

}  // namespace files
