// Test support for the file layer: a scratch directory as the current directory, and a backend that
// records every message the user is shown and answers it (and every question) with one key.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/options.h"
#include "console/screen.h"
#include "files/file_system.h"
#include "platform/headless_backend.h"
#include "shell/program_state.h"
#include "support/scratch_dir.h"
#include "support/session.h"
#include "support/worksheet_fixture.h"

namespace files_test {

// Keeps the row-24 text of every frame that shows a message waiting for its key or a yes/no question.
class RecordingBackend : public platform::HeadlessBackend {
public:
    RecordingBackend() : HeadlessBackend(false) {}
    void present(const console::Cell* cells, console::ScreenSize size, const console::CursorState& cursor) override {
        HeadlessBackend::present(cells, size, cursor);
        std::string row;
        for (int c = 0; c < 80; ++c) row.push_back(char(cells[23 * 80 + c].ch));
        if (row.compare(58, 22, "press any key to go on") == 0) {
            std::string text = row.substr(0, 58);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            messages.push_back(text);
        } else if (row.compare(0, 15, "Do you want to ") == 0) {
            while (!row.empty() && row.back() == ' ') row.pop_back();
            if (messages.empty() || messages.back() != row) messages.push_back(row);
        }
    }
    // The key that acknowledges messages and answers yes/no questions.
    void answer(char c) { setAutoKey(testing_support::charKey(uint8_t(c))); }
    std::vector<std::string> messages;
};

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<std::string> listDir(const std::string& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A scratch directory made the current one for the test, removed afterwards; the recording backend on
// a fresh program state, answering 'y'.
class ScratchDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.ok());
        console::setBackend(&backend);
        shell::resetProgramState(testing_support::TEST_ARENA_BYTES);
        backend.answer('y');
    }
    void TearDown() override {
        files::clearInjectedFailures();
        options::resetOptions();
        console::setBackend(nullptr);
        console::selectAttributes();
    }
    testing_support::ScratchDir scratch;
    std::string dir = scratch.path();
    RecordingBackend backend;
};

}  // namespace files_test
