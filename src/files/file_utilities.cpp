// File utilities (SF): erase, copy and rename files of one type; the directory and search settings.
#include "files/file_utilities.h"

#include <string>

#include "console/keys.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/prompt.h"
#include "files/error_words.h"
#include "files/file_rec.h"
#include "files/file_system.h"
#include "base/options.h"
#include "shell/preferences.h"
#include "base/work_mode.h"

namespace files {

namespace {
using namespace console;

const char* const UTILITIES_BAR = "..erase ..copy  ..rename";
const char* const UTILITIES_TITLE = "FILE UTILITIES";
const char* const DRIVE_BAR = "..deflt ..search..paging";
const char* const DRIVE_TITLE = "MODIFY DRIVE";

// Text fields start set, so that Enter is never refused for a position left unset by another prompt.
void clearFields(int count) {
    for (int k = 1; k <= count; ++k) {
        fieldText[k].clear();
        fieldRef[k].line = 0;
    }
}

std::string lowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string pathOf(int field, const std::string& ext) {
    return hostPath(text::trimRightView(fieldText[field].view())) + ext;
}

// "pick file type: " with wrk offered; the type chosen becomes the type of the "FU lists.
bool askFileType(std::string& ext) {
    clearFields(1);
    fieldText[1] = "wrk";
    if (!runPrompt("pick file type: \"FQ ")) return false;
    utilityFileType = text::trimRightView(fieldText[1].view());
    ext.assign(1, '.').append(utilityFileType.view());
    return true;
}

void eraseFiles(const std::string& ext) {
    for (;;) {
        clearFields(1);
        if (!runPrompt("erase file: \"FU ")) return;
        if (askYesNo("erase file")) deleteFile(pathOf(1, ext));
    }
}

void copyFile(const std::string& ext) {
    clearFields(2);
    if (!runPrompt("copy file: \"FU  to \"FU ")) return;
    std::string from = std::string(fieldText[1].view());
    std::string to = std::string(fieldText[2].view());
    FileRec source, target;
    if (!openRead(source, from, ext, true)) return;
    if (!openWrite(target, to, ext, true)) {
        closeRead(source);
        return;
    }
    // The first read was made by the open; go on until a read comes up short.
    for (;;) {
        writeBytes(target, source.buffer, source.bufFill);
        if (source.failed || source.bufFill < BUFFER_SIZE) break;
        int n = readFile(source.handle, source.buffer, BUFFER_SIZE);
        if (n < 0) {
            source.failed = true;
            break;
        }
        source.bufFill = uint16_t(n);
    }
    closeRead(source);
    // A copy whose source could not be read to its end must not replace anything.
    if (source.failed) abandonWrite(target);
    else commitWrite(target);
}

void renameOne(const std::string& ext) {
    clearFields(2);
    if (!runPrompt("rename file: \"FU  to \"FU ")) return;
    if (!namesFile(fieldText[2].view())) {
        reportError(EINVAL);
        return;
    }
    renameFile(pathOf(1, ext), pathOf(2, lowerCase(ext)));
}

// False when the current directory cannot be told (reported): the MODIFY DRIVE menu then ends.
bool setDefaultDirectory() {
    std::string current;
    if (!currentDirectory(current)) return false;
    clearFields(1);
    setFieldText(1, current);
    if (!runPrompt("set directory path to: \"s ")) return true;
    options::setDefaultDirectory(fieldText[1].view());
    // Kept as the absolute path it names, so that going back to it later does not depend on where
    // the program is then.
    if (changeDirectory(hostPath(fieldText[1].view())) && currentDirectory(current))
        options::setDefaultDirectory(current);
    return true;
}

void setSearchOrder() {
    clearFields(1);
    setFieldText(1, options::get().searchOrder.view());
    if (runPrompt("set secondary drive search order: \"s ")) options::setSearchOrder(fieldText[1].view());
}

void setPagingLocation() {
    clearFields(1);
    setFieldText(1, options::get().pagingDrive.view());
    if (runPrompt("set paging drive to: \"s ")) options::setPagingDrive(fieldText[1].view());
}

}  // namespace

void fileUtilitiesMenu() {
    for (;;) {
        uint8_t key = chooseFromMenu(UTILITIES_BAR, UTILITIES_TITLE);
        if (key == K_ESC) return;
        std::string ext;
        if (!askFileType(ext)) continue;
        switch (key) {
            case K_F1: eraseFiles(ext); break;
            case K_F2: copyFile(ext); break;
            case K_F3: renameOne(ext); break;
            default: break;
        }
        shell::redisplayScreen();
    }
}

void modifyDriveMenu() {
    for (;;) {
        switch (chooseFromMenu(DRIVE_BAR, DRIVE_TITLE)) {
            case K_ESC: return;
            case K_F1:
                if (!setDefaultDirectory()) return;
                break;
            case K_F2: setSearchOrder(); break;
            case K_F3: setPagingLocation(); break;
            default: break;
        }
    }
}

}  // namespace files
