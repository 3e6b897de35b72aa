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
#include "interchange/text_files.h"
#include "interchange/wks_import.h"
#include "sheet/worksheet.h"
#include "shell/preferences.h"

namespace shell {

namespace {

// The room the message line leaves before "press any key to go on".
constexpr size_t MESSAGE_ROOM = 58;

// A worksheet in another directory: Plexo works there (as after MODIFY DRIVE) and says so.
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

// A new worksheet of that size, after the messages of one larger than a worksheet may be.
bool makeWorksheet(int lines, int cols) {
    if (lines > 9999 || long(lines) * cols > 65535) {
        console::showMessage(lines > 9999 ? "number of lins too big." : "number of cols too big.");
        return false;
    }
    return sheet::createWorksheet(lines, cols);  // the arena has said why when it could not
}

bool openSized(const std::string& name, const std::string& ext) {
    if (ext == ".csv" || ext == ".tsv" || ext == ".cma")
        return interchange::loadCsvReform(name, *file_kinds::byExtension(ext));
    if (ext == ".wks") return interchange::loadWksReform(name);
    if (ext == ".dif") {
        int lines = 1, cols = 1;
        return interchange::difSize(name, lines, cols) && makeWorksheet(lines, cols) &&
               interchange::loadDif(name, 1, 1, lines, cols);
    }
    sheet::setFileKind(ext == ".dbf" ? 'B' : 'T');
    int records = 1;
    std::vector<int> widths;
    if (!sheet::recordLayout(name, records, widths)) return false;
    int cols = int(widths.size());
    if (!makeWorksheet(records, cols)) return false;
    for (int c = 1; c <= cols; ++c) (void)sheet::setColumnWidth(c, widths[size_t(c - 1)]);
    sheet::recomputeColumnStarts();
    return sheet::loadText(name, 1, 1, records, cols);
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
