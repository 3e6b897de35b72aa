// Contract checks (SY): the report of a broken invariant.
#include "base/check.h"

#include <cstdio>
#include <cstdlib>

namespace base {

void assertionFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "Plexo: %s:%d: broken invariant: %s\n", file, line, condition);
    std::abort();
}

}  // namespace base
