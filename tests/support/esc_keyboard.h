// Keyboards that answer every wait with Esc at once, for tests whose messages need a key.
#pragma once
#include <string>
#include <vector>

#include "backend/backend.h"
#include "console/screen.h"
#include "platform/headless_backend.h"

namespace testing_support {

// No screen at all.
struct EscKeyboard : console::Backend {
    int bells = 0;
    void present(const console::Cell*, console::ScreenSize, const console::CursorState&) override {}
    console::ScreenSize windowSize() override { return {}; }
    std::string takePaste() override { return {}; }
    void setClipboard(std::string_view) override {}
    bool keyAvailable() override { return false; }
    void waitInput() override {}
    console::BiosKey readKey() override { return {0x01, 0x1B}; }
    uint16_t shiftState() override { return 0; }
    void bell(bool) override { ++bells; }
    void setColourSet(bool) override {}
    void showPicture(const console::Picture*) override {}
};

// A headless screen that keeps the message line (row 24, trailing blanks cut) as it stood at each key read.
struct EscRecordingBackend : platform::HeadlessBackend {
    std::vector<std::string> messages;
    console::BiosKey readKey() override {
        std::string row = console::rowText(24);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        messages.push_back(row);
        return {0x01, 0x1B};
    }
    bool keyAvailable() override { return false; }
};

}  // namespace testing_support
