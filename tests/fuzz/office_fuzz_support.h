// What the two workbook fuzz targets share: an input that is no zip archive becomes the one part of a
// workbook the reader walks cell by cell (a sheet of .xlsx, content.xml of .ods), wrapped into a zip
// archive with the other parts fixed, so that the runs reach the XML readers; a zip archive is taken as
// the whole file. Then the loads, a save and a load of what was saved.
#pragma once
#include <zip.h>

#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "interchange/office_files.h"

namespace fuzz {

inline std::string zipOf(const std::vector<std::pair<const char*, std::string>>& entries) {
    zip_error_t ze;
    zip_error_init(&ze);
    zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &ze);
    zip_source_keep(source);
    zip_t* za = zip_open_from_source(source, ZIP_TRUNCATE, &ze);
    for (const auto& [name, data] : entries) {
        zip_source_t* s = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_file_add(za, name, s, ZIP_FL_OVERWRITE);
    }
    zip_close(za);
    std::string bytes;
    zip_source_open(source);
    zip_source_seek(source, 0, SEEK_END);
    zip_int64_t size = zip_source_tell(source);
    zip_source_seek(source, 0, SEEK_SET);
    bytes.resize(size_t(size));
    zip_source_read(source, bytes.data(), zip_uint64_t(size));
    zip_source_close(source);
    zip_source_free(source);
    zip_error_fini(&ze);
    return bytes;
}

inline void runWorkbook(std::string_view input, const file_kinds::FileKind& kind, const std::string& bytes) {
    (void)input;
    std::string file = "f" + std::string(kind.ext);
    writeFile(file, bytes);
    arena::markLow();
    if (sheet::createNewWorksheet()) {
        (void)interchange::loadOfficeBlock("f", kind, "", 2, 2, 30, 12);
        showAllCells();
    }
    arena::releaseLow();
    arena::markLow();
    if (sheet::createNewWorksheet() && interchange::loadOfficeReform("f", kind, "")) {
        showAllCells();
        const sheet::Header& h = sheet::header();
        if (interchange::saveOffice("g", kind, 1, 1, h.lineCount, h.colCount))
            (void)interchange::loadOfficeReform("g", kind, "");
    }
    arena::releaseLow();
}

}  // namespace fuzz
