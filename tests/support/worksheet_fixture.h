// Fixtures for tests that drive the worksheet model and its commands directly: a fresh default worksheet
// on a headless screen, and the global state those tests change put back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>

#include "base/arena.h"
#include "base/options.h"
#include "base/work_mode.h"
#include "commands/display.h"
#include "console/screen.h"
#include "macro/macro_state.h"
#include "platform/headless_backend.h"
#include "sheet/worksheet.h"
#include "shell/program_state.h"

namespace testing_support {

constexpr size_t TEST_ARENA_BYTES = size_t(4) << 20;

// The worksheet menu's mode, no macro running or being learnt, the options as before the preferences
// file is read.
inline void resetWorksheetGlobals() {
    shell::setWorkMode(shell::WORKSHEET);
    macro::resetMacros();
    options::resetOptions();
}

// A new arena of the given size holding a fresh default worksheet (40 x 20) shown in one window from
// line 1, col 1. False when the worksheet could not be made.
inline bool startWorksheet(size_t arenaBytes = TEST_ARENA_BYTES) {
    shell::resetProgramState(arenaBytes);
    resetWorksheetGlobals();
    bool ok = sheet::createNewWorksheet();
    sheet::resetWindows(1, 1);
    return ok;
}

// Leaves a quiet default worksheet behind, so that later tests in the same run start without RECALC
// on their title lines and without the formats, windows or options a test set.
inline void endWorksheet() {
    resetWorksheetGlobals();
    (void)sheet::createNewWorksheet();  // the next test starts from its own reset and checks its own
    sheet::resetWindows(1, 1);
}

// The backend (a plain headless screen unless the test wants one that records or answers) on a fresh
// console, and startWorksheet; TearDown ends the worksheet and lets go of the backend.
template <class Backend = platform::HeadlessBackend>
class WorksheetTest : public ::testing::Test {
protected:
    explicit WorksheetTest(size_t arenaBytes = TEST_ARENA_BYTES) : arenaBytes_(arenaBytes) {}
    void SetUp() override {
        console::setBackend(&backend);
        console::initConsole();
        ASSERT_TRUE(startWorksheet(arenaBytes_));
    }
    void TearDown() override {
        endWorksheet();
        console::setBackend(nullptr);
    }
    Backend backend;

private:
    size_t arenaBytes_;
};

// For code that reads only the worksheet's size (references, the compiler): lineCount and colCount
// of the default worksheet without a cell store behind them, relative references shown as offsets.
// The size is put back afterwards.
class SheetSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLines_ = sheet::header().lineCount;
        savedCols_ = sheet::header().colCount;
        sheet::setLineCount(sheet::DEFAULT_LINES);
        sheet::setColCount(sheet::DEFAULT_COLS);
        options::setRelRefAsPosition(false);
    }
    void TearDown() override {
        sheet::setLineCount(savedLines_);
        sheet::setColCount(savedCols_);
        options::setRelRefAsPosition(false);
    }

private:
    int savedLines_ = 0, savedCols_ = 0;
};

}  // namespace testing_support
