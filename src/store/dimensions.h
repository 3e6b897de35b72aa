// Dimension registry (DB): the two name registries (dimensions and table files), dimension records
// loaded from their .dix files, and the look-ups of elements by name and by number.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/pstring.h"

namespace dimensions {

constexpr int REGISTRY_SLOTS = 61;
constexpr int REGISTRY_LIMIT = 60;  // entries in use, the sentinel included
constexpr int SLOTS = 8;            // dimensions of a table
constexpr int DIX_MAGIC = 2676;
constexpr int NAME_CAPACITY = 8;
constexpr int ELEMENT_NAME_CAPACITY = 72;
// The state of a registry entry's first handle besides a loaded handle.
constexpr Handle NOT_LOADED = 0;
constexpr Handle LOADING = 0xFFFFFFFFu;

using RegistryName = PString<NAME_CAPACITY>;

// Entries 1..count of a name registry, in ascending plain order; entry count is the sentinel (the one
// character 255).
struct Registry {
    uint16_t count = 0;
    RegistryName name[REGISTRY_SLOTS + 1];
    Handle first[REGISTRY_SLOTS + 1] = {};
    Handle second[REGISTRY_SLOTS + 1] = {};
};
const Registry& tableRegistry();

// Both registries back to their sentinels, no current dimension, and the paging store emptied. Called at
// the start of every turn of the main loop.
void initialiseRegistries();

// The header and element table of a loaded dimension, as it stands in the arena.
struct ElementEntry {
    uint16_t nameOrder;  // the element standing at this place in name order
    uint16_t nameOffset; // of its name in the names block
    uint16_t storage;    // "n"/"s": first storage unit; "c": byte offset of its consolidation list
};
struct DimHeader {
    uint16_t elementCount;
    uint16_t storedWidth;
    uint16_t longestName;
    uint16_t longestString;
    Handle namesHandle;
    uint16_t namesSize;
    Handle consolidationHandle;
    uint16_t consolidationSize;
    uint16_t reserved[2];
    RegistryName name;
    ElementEntry elements[1];  // elementCount entries
};
struct ElementAttributes {
    uint16_t units;         // "n": 1; "s": (length + 8) div 8; "c": entries of its consolidation list
    uint16_t stringLength;  // "s": 1..71; else 0
    uint8_t type;           // 'n', 's' or 'c'
};

// A loaded dimension: its header block and its attribute block. Empty when header is 0.
struct Dimension {
    Handle header = 0;
    Handle attributes = 0;
    bool loaded() const { return header != 0; }
};

// Loads the dimension on its first use in this turn and makes it the current dimension. False after
// "load and save all dimensions" or "bad dix file", and silently when an earlier attempt failed.
[[nodiscard]] bool loadDimension(std::string_view name, Dimension& d);

// The dimension made current by the last successful load (the element pick lists show it).
Dimension currentDimension();

const DimHeader& header(const Dimension& d);
int elementCount(const Dimension& d);
const ElementAttributes& attributes(const Dimension& d, int e);
// Element e's name, 1 <= e <= n.
std::string_view elementName(const Dimension& d, int e);

// The element of that name (name comparison), or 0. probe, when given, is the name-order position to
// try first and receives the position at which the element was found.
int elementNumber(const Dimension& d, std::string_view name, int* probe = nullptr);

// k = 0: the dimension's name; 1..n: element k's name; beyond: "". kind receives the kind word in the
// layout of the cell flags: STRING, plus INPUT for an element that is not calculated.
std::string elementNameOf(const Dimension& d, int k, uint16_t* kind = nullptr);
// As elementNameOf after loading; "" when loading fails or k < 1.
std::string elementNameInNamed(std::string_view dimension, int k);
// 0 when loading fails or the name is unknown.
int elementNumberInNamed(std::string_view dimension, std::string_view element);

// Entry j (from 0) of the consolidation list of calculated element e.
struct Consolidation {
    uint16_t storage;
    double weight;
};
Consolidation consolidation(const Dimension& d, int e, int j);
// The consolidation list of calculated element e as the dimension keeps it: entry j at 10 j, its storage
// a little-endian word and its weight a double after it, as consolidation reads them (for a walk over the
// whole list).
const uint8_t* consolidationList(const Dimension& d, int e);

// The members of calculated element e one level down, in their order, found again from the flattened
// lists the file keeps: a run of two or more entries of e's list that is another calculated element's
// list times one weight (the longest such run; one as long as e's whole list only for an element defined
// before e) stands for that element, any other entry for its own plain element (so a calculated member
// of a single entry shows as that entry). Empty for an element that is not calculated. A member reached
// twice is listed twice.
std::vector<int> directMembers(const Dimension& d, int e);

}  // namespace dimensions
