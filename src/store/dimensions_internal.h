// Dimension registry (DB): write access to the registries and the current dimension, for the store's own
// loaders (dimensions, table files).
#pragma once
#include <string_view>

#include "store/dimensions.h"

namespace dimensions {

Registry& mutableDimensionRegistry();
Registry& mutableTableRegistry();

// The entry of the name (normalised, cut to 8 characters), inserted when absent; 0 after
// "more than 60 active dims or table files".
[[nodiscard]] int registerName(std::string_view name, Registry& registry);

void setCurrentDimension(const Dimension& d);

}  // namespace dimensions
