// A headless screen that answers every message and question by itself with one key ("y" unless set
// otherwise) and keeps the message line of each, for tests that drive commands which ask and tell.
#pragma once
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/headless_backend.h"
#include "support/session.h"

namespace testing_support {

struct YesBackend : platform::HeadlessBackend {
    std::vector<std::string> messages;
    console::BiosKey readKey() override {
        std::string row = console::rowText(24);
        while (!row.empty() && row.back() == ' ') row.pop_back();
        messages.push_back(row);
        return HeadlessBackend::readKey();
    }
    YesBackend() { setAutoKey({0x15, 'y'}); }
    // How many messages read the text (left of the "press any key" notice).
    int seen(const std::string& text) const {
        int n = 0;
        for (const std::string& m : messages) n += trimRight(m.substr(0, 58)) == text;
        return n;
    }
    // The questions asked, as their whole lines.
    int asked(const std::string& question) const {
        int n = 0;
        for (const std::string& m : messages) n += m == "Do you want to " + question + "? - Press Y/N.";
        return n;
    }
};

}  // namespace testing_support
