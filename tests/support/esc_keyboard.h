// A keyboard that answers every wait with Esc at once, for tests whose messages need a key but no screen.
#pragma once
#include "console/backend.h"

namespace testing_support {

struct EscKeyboard : console::Backend {
    int bells = 0;
    void present(const console::Cell*, const console::CursorState&) override {}
    bool keyAvailable() override { return false; }
    void waitInput() override {}
    console::BiosKey readKey() override { return {0x01, 0x1B}; }
    uint16_t shiftState() override { return 0; }
    void bell(bool) override { ++bells; }
    void setColourSet(bool) override {}
};

}  // namespace testing_support
