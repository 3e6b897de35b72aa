// Every test of the binary starts from the program's start state, as the program itself starts: the hooks
// of the lower layers installed and every module reset, with no backend until the test sets one. Tests run
// in one process (shuffled, in any order) thus see nothing an earlier test left behind.
#include <gtest/gtest.h>

#include "console/screen.h"
#include "shell/program_state.h"
#include "support/worksheet_fixture.h"

namespace {
class FreshProgramState : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        console::setBackend(nullptr);
        shell::resetProgramState(testing_support::TEST_ARENA_BYTES);
    }
};

class FreshStateEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramState); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FreshStateEnvironment);
}  // namespace
