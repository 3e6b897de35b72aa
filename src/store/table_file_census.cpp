// Table file census (DB): how many cells a table file holds, read from its records without its
// dimensions, so that replacing a file with data can say what goes.
#include "base/file_kinds.h"
#include "files/file_rec.h"
#include "store/tables.h"

namespace tables {

long storedCellsInFile(std::string_view name) {
    files::FileRec f;
    if (!files::openRead(f, name, file_kinds::TABLE.ext, false)) return -1;
    long cells = -1;
    int magic = uint16_t(files::readWord(f));
    if (magic == TAB_MAGIC) files::readWord(f), files::readWord(f), files::readWord(f);
    int k = 0;
    if (magic == TAB_MAGIC || magic == OLD_TAB_MAGIC) {
        // The dimension list, then one element list per dimension and the empty string that ends them.
        PString<72> s;
        for (files::readString(f, s); !s.empty() && !f.failed; files::readString(f, s)) {
            files::readWord(f);
            ++k;
        }
        for (int d = 0; d < k && !f.failed; ++d) {
            for (files::readString(f, s); !s.empty() && !f.failed; files::readString(f, s))
                files::readWord(f), files::readWord(f);
        }
        files::readString(f, s);
    }
    if (k >= 1 && k <= dimensions::SLOTS && !f.failed) {
        long counted = 0;
        for (;;) {
            int first = files::readWord(f);
            if (f.failed) break;
            if (first == -1) {
                cells = counted;
                break;
            }
            if (first < 1 || first > k) break;
            uint8_t record[2 * dimensions::SLOTS + 8];
            if (!files::readBytes(f, record, 2 * (k - first + 1) + 8)) break;
            ++counted;
        }
    }
    files::closeRead(f);
    return cells;
}

}  // namespace tables
