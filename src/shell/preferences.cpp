// Preferences file (PMT): six text lines, each a key of one or two letters followed by its value.
#include "shell/preferences.h"

#include <string>

#include "console/screen.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "base/options.h"

namespace options {

namespace {

const char* const PREFS_NAME = "plx";
const char* const PREFS_EXT = ".prf";

// The start-up directory in full: startDirectory holds at most 80 characters, and a deeper directory
// must still be found again at the end.
std::string startPath;

std::string_view rest(std::string_view line, size_t keyLength) {
    return line.size() > keyLength ? line.substr(keyLength) : std::string_view();
}

void applyLine(std::string_view line) {
    if (line.empty()) return;
    char second = line.size() > 1 ? line[1] : '\0';
    switch (line[0]) {
        case 'c':
            colourPreference = second == 'y';
            herculesPreference = second == 'h';
            return;
        case 'f':
            relRefAsPosition = second == 'y';
            return;
        case 'd':
            searchOrder = rest(line, 1);
            return;
        case 'o':
            if (second == 'p') {
                pagingDrive = rest(line, 2);
            } else if (second == 'd') {
                defaultDirectory = rest(line, 2);
                changeToDefaultDirectory();
            }
            return;
        case 'p':
            if (second == 'f') printDevice = rest(line, 2);
            return;
        default:
            return;
    }
}

}  // namespace

void readPreferences() {
    resetOptions();
    std::string cwd;
    startPath.clear();
    if (files::currentDirectory(cwd)) startPath = cwd;
    startDirectory = startPath;
    defaultDirectory = startDirectory;
    files::FileRec rec;
    if (files::openRead(rec, PREFS_NAME, PREFS_EXT, false)) {
        PString<255> line;
        while (files::readShortLine(rec, line)) applyLine(line.view());
        files::closeRead(rec);
    }
    console::selectAttributes();
}

void savePreferences() {
    returnToStartDirectory();
    files::FileRec rec;
    if (files::openWrite(rec, PREFS_NAME, PREFS_EXT, true)) {
        files::writeChars(rec, "c");
        files::writeTextLine(rec, colourPreference ? "y" : herculesPreference ? "h" : "n");
        files::writeChars(rec, "f");
        files::writeTextLine(rec, relRefAsPosition ? "y" : "n");
        files::writeChars(rec, "d");
        files::writeTextLine(rec, searchOrder.view());
        files::writeChars(rec, "op");
        files::writeTextLine(rec, pagingDrive.view());
        files::writeChars(rec, "od");
        files::writeTextLine(rec, defaultDirectory.view());
        files::writeChars(rec, "pf");
        files::writeTextLine(rec, printDevice.view());
        files::commitWrite(rec);
    }
    changeToDefaultDirectory();
}

bool returnToStartDirectory() { return files::changeDirectory(startPath); }

bool changeToDefaultDirectory() {
    // Unchanged since start-up: the full start-up path, which may be longer than the setting holds.
    if (!startPath.empty() && defaultDirectory.view() == startDirectory.view()) return returnToStartDirectory();
    return files::changeDirectory(files::hostPath(defaultDirectory.view()));
}

}  // namespace options
