// Preferences file (PMT): six text lines, each a key of one or two letters followed by its value, and
// after them a line for each of Plexo's own options that differs from its default: "ry" automatic
// recalculation, "sc" the classic screen, "eu" UTF-8 text files, "u" and a number the undo steps kept. A
// file without them reads as before, and a reader that knows only the six ignores them.
#include "shell/preferences.h"

#include <string>

#include "base/file_kinds.h"
#include "base/options.h"
#include "console/screen.h"
#include "files/file_rec.h"
#include "files/file_system.h"

namespace options {

namespace {

const char* const PREFS_NAME = "plx";

struct PreferencesState {
    // The start-up directory in full: startDirectory holds at most 80 characters, and a deeper
    // directory must still be found again at the end.
    std::string startPath;
    // The command line's settings of this run and the values the preferences had before them.
    bool printDeviceForRun = false, classicForRun = false, directoryForRun = false;
    PString<8> runPrintDevice, filePrintDevice;
    bool fileClassic = false;
    PString<80> runDirectory, fileDirectory;
};

PreferencesState state;

std::string_view rest(std::string_view line, size_t keyLength) {
    return line.size() > keyLength ? line.substr(keyLength) : std::string_view();
}

// A number of at most four digits.
bool wholeNumber(std::string_view s, int& value) {
    if (s.empty() || s.size() > 4) return false;
    value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

void applyLine(std::string_view line) {
    if (line.empty()) return;
    char second = line.size() > 1 ? line[1] : '\0';
    switch (line[0]) {
        case 'c':
            setColourPreference(second == 'y');
            setHerculesPreference(second == 'h');
            return;
        case 'f':
            setRelRefAsPosition(second == 'y');
            return;
        case 'd':
            setSearchOrder(rest(line, 1));
            return;
        case 'o':
            if (second == 'p') {
                setPagingDrive(rest(line, 2));
            } else if (second == 'd') {
                setDefaultDirectory(rest(line, 2));
                // A directory that cannot be entered was reported; the program goes on where it is.
                (void)changeToDefaultDirectory();
            }
            return;
        case 'p':
            if (second == 'f') setPrintDevice(rest(line, 2));
            return;
        case 'r':
            setAutoRecalc(second == 'y');
            return;
        case 's':
            setClassicScreen(second == 'c');
            return;
        case 'e':
            // The output encoding, a line of our own that only a UTF-8 choice writes ("eu").
            setUtf8Output(second == 'u');
            return;
        case 'u':
            // Digits only; anything else leaves the setting as it is.
            if (int steps = 0; wholeNumber(rest(line, 1), steps)) setUndoSteps(steps);
            return;
        default:
            return;
    }
}

}  // namespace

void readPreferences() {
    resetOptions();
    std::string cwd;
    resetPreferences();
    if (files::currentDirectory(cwd)) state.startPath = cwd;
    setStartDirectory(state.startPath);
    setDefaultDirectory(get().startDirectory.view());
    files::FileRec rec;
    if (files::openRead(rec, PREFS_NAME, file_kinds::PREFERENCES.ext, false).opened) {
        PString<255> line;
        while (files::readShortLine(rec, line)) applyLine(line.view());
        files::closeRead(rec);
    }
    console::selectAttributes();
}

void resetPreferences() { state = PreferencesState(); }

void setPrintDeviceForRun(std::string_view device) {
    state.filePrintDevice = get().printDevice;
    setPrintDevice(device);
    state.runPrintDevice = get().printDevice;
    state.printDeviceForRun = true;
}

void setClassicScreenForRun() {
    state.fileClassic = get().classicScreen;
    setClassicScreen(true);
    state.classicForRun = true;
}

void setDirectoryForRun(std::string_view path) {
    state.fileDirectory = get().defaultDirectory;
    setDefaultDirectory(path);
    state.runDirectory = get().defaultDirectory;
    state.directoryForRun = true;
}

void savePreferences() {
    // The command line's settings, unless changed since, are saved as the file had them.
    Options o = get();
    if (state.printDeviceForRun && o.printDevice.view() == state.runPrintDevice.view())
        o.printDevice = state.filePrintDevice;
    if (state.classicForRun && o.classicScreen) o.classicScreen = state.fileClassic;
    if (state.directoryForRun && o.defaultDirectory.view() == state.runDirectory.view())
        o.defaultDirectory = state.fileDirectory;
    // Where it cannot go back (reported), the file is saved in the directory the program is in.
    (void)returnToStartDirectory();
    files::FileRec rec;
    if (files::openWrite(rec, PREFS_NAME, file_kinds::PREFERENCES.ext, true)) {
        files::writeChars(rec, "c");
        files::writeTextLine(rec, o.colourPreference ? "y" : o.herculesPreference ? "h" : "n");
        files::writeChars(rec, "f");
        files::writeTextLine(rec, o.relRefAsPosition ? "y" : "n");
        files::writeChars(rec, "d");
        files::writeTextLine(rec, o.searchOrder.view());
        files::writeChars(rec, "op");
        files::writeTextLine(rec, o.pagingDrive.view());
        files::writeChars(rec, "od");
        files::writeTextLine(rec, o.defaultDirectory.view());
        files::writeChars(rec, "pf");
        files::writeTextLine(rec, o.printDevice.view());
        // Only when not at their defaults: with the defaults the file is the six lines alone.
        if (o.autoRecalc) files::writeTextLine(rec, "ry");
        if (o.classicScreen) files::writeTextLine(rec, "sc");
        if (o.utf8Output) files::writeTextLine(rec, "eu");
        if (o.undoSteps != DEFAULT_UNDO_STEPS) files::writeTextLine(rec, "u" + std::to_string(o.undoSteps));
        (void)files::commitWrite(rec);  // a failed save was reported and kept the old file
    }
    (void)changeToDefaultDirectory();  // reported; the program goes on where it is
}

bool returnToStartDirectory() { return files::changeDirectory(state.startPath); }

bool changeToDefaultDirectory() {
    // Unchanged since start-up: the full start-up path, which may be longer than the setting holds.
    if (!state.startPath.empty() && get().defaultDirectory.view() == get().startDirectory.view())
        return returnToStartDirectory();
    return files::changeDirectory(files::hostPath(get().defaultDirectory.view()));
}

}  // namespace options
