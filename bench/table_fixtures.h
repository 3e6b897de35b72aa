// What the table benchmarks read: dimension files of numbered elements and empty table files over them.
// The dimension bytes come from the tests' fixture writer.
#pragma once
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/arena.h"
#include "base/pstring.h"
#include "store/dimensions.h"
#include "store/paging_store.h"
#include "store/tables.h"
#include "support/table_files.h"

namespace bench_support {

using testing_support::table_files::Bytes;

// The element names of the 161-element dimension ITEMS161 of the big-table benchmarks: f000 .. f160.
inline std::string itemName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "f%03d", i);
    return name;
}

// A new turn of the main loop on a fresh arena of that size: empty registries, cell space and pages.
inline void freshTurn(size_t arenaBytes) {
    arena::initArena(arenaBytes);
    paging::initialise();
    dimensions::initialiseRegistries();
    tables::initialiseCellSpace();
}
using testing_support::table_files::writeFile;

// A dimension of `count` number elements named name(0) .. name(count - 1); with `total`, a calculated
// element "all" after them, their sum with weight 1 each.
inline Bytes numberedDimension(int count, std::string (*name)(int), bool total) {
    using testing_support::table_files::El;
    std::vector<El> elements;
    for (int i = 0; i < count; ++i) elements.push_back(El{name(i), 'n'});
    if (total) {
        El all{"all", 'c'};
        for (int i = 0; i < count; ++i) all.members.push_back({i, 1.0});
        elements.push_back(all);
    }
    return testing_support::table_files::dixFile(elements);
}

// A table file without cells over the named dimensions of these extents: minimum col width 9, the
// default format kind 1 with no places, and an empty element list for each dimension.
inline Bytes emptyTable(std::initializer_list<std::pair<std::string, int>> dimensions) {
    using testing_support::table_files::w16;
    Bytes b;
    w16(b, 1311), w16(b, 9), w16(b, 1), w16(b, 0);
    for (const auto& [name, extent] : dimensions) testing_support::table_files::wName(b, name), w16(b, extent);
    b.push_back(0);                                         // end of the dimension list
    for (size_t d = 0; d < dimensions.size(); ++d) b.push_back(0);  // each dimension's element list
    b.push_back(0);                                         // end of the element lists
    w16(b, -1);
    return b;
}

// The value of cell (i, j, k) of the cube tables, positions from 1.
inline double cubeValue(int i, int j, int k) { return double((i * 7 + j * 3 + k) % 11) + 0.25; }

// Writes cubeValue into every cell of the current table, n x n x n.
inline void fillCube(int n) {
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            for (int k = 1; k <= n; ++k) {
                tables::setCurrentElement(0, i);
                tables::setCurrentElement(1, j);
                tables::setCurrentElement(2, k);
                tables::writeCurrent(cubeValue(i, j, k), PString<72>());
            }
}

}  // namespace bench_support
