// Every test of the binary starts from the program's start state, as the program itself starts: the hooks
// of the lower layers installed and every module reset, with no backend until the test sets one. Tests run
// in one process (shuffled, in any order) thus see nothing an earlier test left behind. The user's data
// directory (where start pages are trusted) is a scratch directory of the run, emptied before each test,
// so that no test reads or writes the real one; programs the tests start inherit it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "console/screen.h"
#include "shell/program_state.h"
#include "support/worksheet_fixture.h"

namespace {
std::string dataHome;

class FreshProgramState : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        console::setBackend(nullptr);
        shell::resetProgramState(testing_support::TEST_ARENA_BYTES);
        std::error_code ec;
        std::filesystem::remove_all(dataHome + "/plexo", ec);
        setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
        unsetenv("PLEXO_NO_START_MACROS");
    }
};

class FreshStateEnvironment : public ::testing::Environment {
public:
  void SetUp() override {
      char tmpl[] = "/tmp/plexo-test-data-XXXXXX";
      if (mkdtemp(tmpl) != nullptr) dataHome = tmpl;
      ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramState);
  }
  void TearDown() override {
      std::error_code ec;
      if (!dataHome.empty()) std::filesystem::remove_all(dataHome, ec);
  }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new FreshStateEnvironment);
}  // namespace
