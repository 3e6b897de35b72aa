// Contract checks (SY): PLEXO_ASSERT states an invariant the code keeps. It is on in test and fuzz builds
// (PLEXO_CHECKS), where a broken invariant stops the program at once with its place; elsewhere it costs
// nothing and the condition is not evaluated.
#pragma once

namespace base {
// Reports the failed condition on standard error and aborts.
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);
}  // namespace base

#ifdef PLEXO_CHECKS
#define PLEXO_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::base::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define PLEXO_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
