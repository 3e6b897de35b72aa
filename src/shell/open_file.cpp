// The file named on the command line (MN): each kind through the load its menus use.
#include "shell/open_file.h"

#include <vector>

#include "base/file_kinds.h"
#include "commands/display.h"
#include "commands/worksheet_file_commands.h"
#include "console/messages.h"
#include "files/file_system.h"
#include "interchange/csv_file.h"
#include "interchange/dif_file.h"
#include "interchange/office_files.h"
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "sheet/worksheet.h"
#include "shell/preferences.h"

namespace shell {

namespace {

// The room the message line leaves before "press any key to go on".
constexpr size_t MESSAGE_ROOM = 58;

}  // namespace

std::string enterDirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    std::string absolute;
    // The name is typed (code page 437); the system names the directory in UTF-8.
    if (!files::changeDirectory(files::hostPath(dir)) || !files::currentDirectory(absolute))
        return path;  // reported
    absolute = files::typedName(absolute);
    options::setDirectoryForRun(absolute);
    std::string said = "working in " + absolute;
    if (said.size() > MESSAGE_ROOM) said = "working in ..." + absolute.substr(absolute.size() - (MESSAGE_ROOM - 14));
    console::showMessage(said);
    return path.substr(slash + 1);
}

namespace {

// Every kind but the worksheet through the load of its own size that the batch runs use too.
bool openSized(const std::string& name, const std::string& ext) {
    const file_kinds::FileKind* kind = file_kinds::byExtension(ext);
    if (kind == nullptr) return false;
    if (kind == &file_kinds::CSV || kind == &file_kinds::TSV) return interchange::loadCsvReform(name, *kind);
    if (kind == &file_kinds::WKS) return interchange::loadWksReform(name);
    if (kind == &file_kinds::DIF) return interchange::loadDifReform(name);
    if (kind == &file_kinds::XLSX || kind == &file_kinds::ODS)
        return interchange::loadOfficeReform(name, *kind, "");
    sheet::setFileKind(kind->letter);
    return sheet::loadTextReform(name);
}

}  // namespace

void openFileAtStart(const std::string& path, const std::string& ext) {
    if (ext == ".wrk") {
        // Without it the program starts on the empty worksheet; the load has said why.
        (void)sheet::openWorksheetFile(enterDirectoryOf(path), sheet::StartMacro::ASK);
        return;
    }
    if (openSized(path, ext)) {
        sheet::rebuildNamesIndex();
        sheet::setChanged(false);
    }
    sheet::resetWindows(1, 1);
}

}  // namespace shell
