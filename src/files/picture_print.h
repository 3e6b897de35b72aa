// Printing a picture (FI): a finished PNG handed to the system print queue as a file, or written beside
// the print device's file when the device is a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace files {

struct PicturePrintResult {
    bool printed = false;
    std::string fileWritten;  // the file made beside the print device file; empty for the queue
    std::string errorText;    // when not printed: "printer not ready" or the file error's word
};

// With the print queue as the device: the PNG is written to a private temporary file, given to `lp`
// (argument vector, no shell) and removed once lp has ended. Otherwise NAME-NNN.png is created beside
// the device file (NAME its name without extension, NNN the first free number from 001). Shows nothing:
// the caller reports, once the text screen is back.
[[nodiscard]] PicturePrintResult printPng(const std::vector<uint8_t>& png);

// The name printPng gives the picture of the device file deviceName: its directory as typed, its name
// without extension, "-", the number in three digits and ".png".
std::string pictureFileName(const std::string& deviceName, int number);

}  // namespace files
