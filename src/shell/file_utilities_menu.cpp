// File utilities (SF): erase, copy and rename files of one type; the directory and search settings.
#include "shell/file_utilities_menu.h"

#include <string>

#include "backend/keys.h"
#include "base/file_kinds.h"
#include "base/options.h"
#include "base/pstring.h"
#include "base/work_mode.h"
#include "console/menus.h"
#include "console/messages.h"
#include "console/pick_list.h"
#include "console/prompt.h"
#include "files/error_words.h"
#include "files/file_rec.h"
#include "files/file_system.h"

namespace files {

namespace {

const char* const UTILITIES_BAR = "..erase ..copy  ..rename";
const char* const UTILITIES_TITLE = "FILE UTILITIES";
const char* const DRIVE_BAR = "..deflt ..search..paging";
const char* const DRIVE_TITLE = "MODIFY DRIVE";

std::string pathOf(const console::PromptFields& fields, int field, const std::string& ext) {
    return hostPath(text::trimRightView(fields.text[field].view())) + ext;
}

// "pick file type: " with wrk offered; the type chosen becomes the type of the "FU lists.
bool askFileType(std::string& ext) {
    console::PromptFields fields;
    fields.text[1] = file_kinds::WORKSHEET.ext.substr(1);
    if (!console::runPrompt("pick file type: \"FQ ", fields)) return false;
    console::setUtilityFileType(text::trimRightView(fields.text[1].view()));
    ext.assign(1, '.').append(console::pickList().utilityFileType.view());
    return true;
}

void eraseFiles(const std::string& ext) {
    for (;;) {
        console::PromptFields fields;
        if (!console::runPrompt("erase file: \"FU ", fields)) return;
        // A file that is not there, or cannot go, has been reported; the next name is asked all the same.
        if (console::askYesNo("erase file")) (void)deleteFile(pathOf(fields, 1, ext));
    }
}

void copyFile(const std::string& ext) {
    console::PromptFields fields;
    if (!console::runPrompt("copy file: \"FU  to \"FU ", fields)) return;
    std::string from = std::string(fields.text[1].view());
    std::string to = std::string(fields.text[2].view());
    FileRec source, target;
    if (!openRead(source, from, ext, true)) return;
    if (!openWrite(target, to, ext, true)) {
        closeRead(source);
        return;
    }
    // A copy whose source could not be read to its end must not replace anything.
    if (!copyRest(source, target)) abandonWrite(target);
    else (void)commitWrite(target);  // a failed copy was reported and left the old file as it was
}

void renameOne(const std::string& ext) {
    console::PromptFields fields;
    if (!console::runPrompt("rename file: \"FU  to \"FU ", fields)) return;
    if (!namesFile(fields.text[2].view())) {
        reportError(EINVAL);
        return;
    }
    // A failure was reported and moved nothing.
    (void)renameFile(pathOf(fields, 1, ext), pathOf(fields, 2, text::lowerCase(ext)));
}

// False when the current directory cannot be told (reported): the MODIFY DRIVE menu then ends.
bool setDefaultDirectory() {
    std::string current;
    if (!currentDirectory(current)) return false;
    console::PromptFields fields;
    console::setFieldText(fields, 1, typedName(current));
    if (!console::runPrompt("set directory path to: \"s ", fields)) return true;
    options::setDefaultDirectory(fields.text[1].view());
    // Kept as the absolute path it names, so that going back to it later does not depend on where
    // the program is then.
    if (changeDirectory(hostPath(fields.text[1].view())) && currentDirectory(current))
        options::setDefaultDirectory(typedName(current));
    return true;
}

void setSearchOrder() {
    console::PromptFields fields;
    console::setFieldText(fields, 1, options::get().searchOrder.view());
    if (console::runPrompt("set secondary drive search order: \"s ", fields))
        options::setSearchOrder(fields.text[1].view());
}

void setPagingLocation() {
    console::PromptFields fields;
    console::setFieldText(fields, 1, options::get().pagingDrive.view());
    if (console::runPrompt("set paging drive to: \"s ", fields))
        options::setPagingDrive(fields.text[1].view());
}

}  // namespace

void fileUtilitiesMenu() {
    for (;;) {
        uint8_t key = console::chooseFromMenu(UTILITIES_BAR, UTILITIES_TITLE);
        if (key == console::K_ESC) return;
        std::string ext;
        if (!askFileType(ext)) continue;
        switch (key) {
            case console::K_F1: eraseFiles(ext); break;
            case console::K_F2: copyFile(ext); break;
            case console::K_F3: renameOne(ext); break;
            default: break;
        }
        shell::redisplayScreen();
    }
}

void modifyDriveMenu() {
    for (;;) {
        switch (console::chooseFromMenu(DRIVE_BAR, DRIVE_TITLE)) {
            case console::K_ESC: return;
            case console::K_F1:
                if (!setDefaultDirectory()) return;
                break;
            case console::K_F2: setSearchOrder(); break;
            case console::K_F3: setPagingLocation(); break;
            default: break;
        }
    }
}

}  // namespace files
