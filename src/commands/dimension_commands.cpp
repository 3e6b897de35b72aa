// Dimension commands (DB): the element pick list over the current dimension.
#include "commands/dimension_commands.h"

#include <string>

#include "console/pick_list.h"
#include "store/dimensions.h"

namespace dimensions {
namespace {

int pickCount() {
    Dimension current = currentDimension();
    return current.loaded() ? elementCount(current) : 0;
}

std::string pickName(int position) { return elementNameOf(currentDimension(), position); }

}  // namespace

void installElementPick() {
    console::ElementHooks hooks;
    hooks.elementCount = pickCount;
    hooks.elementName = pickName;
    console::setElementHooks(hooks);
}

}  // namespace dimensions
