// A fresh temporary directory made current for the length of a test, removed afterwards.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testing_support {

// Changes the directory of the whole process, so one instance at a time. The destructor goes back
// to the old directory before it removes the new one; if it cannot, it leaves the files in place.
class ScratchDir {
public:
    ScratchDir() {
        char tmpl[] = "/tmp/plexo-test-XXXXXX";
        // On failure path_ and old_ stay empty, ok() stays false and the destructor does nothing.
        if (mkdtemp(tmpl) == nullptr) return;
        path_ = tmpl;
        old_ = std::filesystem::current_path().string();
        ok_ = chdir(path_.c_str()) == 0;
    }
    ~ScratchDir() {
        if (!old_.empty() && chdir(old_.c_str()) != 0) return;
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }

private:
    std::string path_, old_;
    bool ok_ = false;
};

}  // namespace testing_support
