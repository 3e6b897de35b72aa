// Every test binary run starts with the hooks of the lower layers installed, as start-up installs them,
// so that tests of a single module see the same messages the program shows.
#include <gtest/gtest.h>

#include "shell/program_state.h"

namespace {
class HooksEnvironment : public ::testing::Environment {
public:
    void SetUp() override { shell::installHooks(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new HooksEnvironment);
}  // namespace
