// Printing a picture (FI): a finished picture file handed to the system print queue as one job, or
// written beside the print device's file when the device is a file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace files {

struct PicturePrintResult {
    bool printed = false;
    std::string fileWritten;  // the file made beside the print device file; empty for the queue
    std::string errorText;    // when not printed: "printer not ready" or the file error's word
};

// The form a printed picture takes: PNG for the queue and for a device file of any other extension,
// SVG or PDF for a device file ending in ".svg" or ".pdf" (any letter case).
enum class PictureFormat { PNG, SVG, PDF };
PictureFormat pictureFormat();

// With the print queue as the device: the bytes are one job named jobName (the worksheet's name;
// "Plexo" when empty), handed over at once. Otherwise NAME-NNN.EXT is created beside the device file
// (NAME its name without extension, NNN the first free number from 001, EXT the format's extension).
// Shows nothing: the caller reports, once the text screen is back.
[[nodiscard]] PicturePrintResult printPicture(const std::vector<uint8_t>& bytes, PictureFormat format,
                                              std::string_view jobName);

// The name printPicture gives the picture of the device file deviceName: its directory as typed, its
// name without extension, "-", the number in three digits and "." with the extension ext.
std::string pictureFileName(const std::string& deviceName, int number, std::string_view ext = "png");

}  // namespace files
