// Global options (PMT): the installation settings every Part reads, with their values before any are read.
#pragma once
#include <string_view>

#include "base/pstring.h"

namespace options {

constexpr int DEFAULT_UNDO_STEPS = 100;
constexpr int MAX_UNDO_STEPS = 999;

struct Options {
    bool colourPreference = false;
    bool herculesPreference = false;
    PString<80> searchOrder{"a:"};
    PString<80> defaultDirectory;
    PString<80> startDirectory;
    // A directory for the paging file; empty or a bare drive means the current directory.
    PString<80> pagingDrive;
    bool relRefAsPosition = false;
    PString<8> printDevice{"prn"};
    // Plexo's own, off unless the preferences or the command line turn them on: every entry in the
    // worksheet is followed by a recalculation as the recalc item makes it; the screen keeps the classic
    // 80 x 25 in a larger window.
    bool autoRecalc = false;
    bool classicScreen = false;
    // The texts of the DIF and text files Plexo writes: code page 437 (the layouts' own) or UTF-8.
    bool utf8Output = false;
    // Plexo's own: the most steps of changes a worksheet or table view keeps for undo (0: none).
    int undoSteps = DEFAULT_UNDO_STEPS;

    void reset() { *this = Options(); }
};

// Read access for every layer; the settings change only through the setters below (the preferences
// reader, the global options and drive menus).
const Options& get();

void setColourPreference(bool on);
void setHerculesPreference(bool on);
void setSearchOrder(std::string_view order);
void setDefaultDirectory(std::string_view path);
void setStartDirectory(std::string_view path);
void setPagingDrive(std::string_view path);
void setRelRefAsPosition(bool on);
void setPrintDevice(std::string_view device);
void setAutoRecalc(bool on);
// Kept within 0..MAX_UNDO_STEPS.
void setUndoSteps(int steps);
void setClassicScreen(bool on);
void setUtf8Output(bool on);

// Back to the values before the preferences file is read (start-up; tests).
void resetOptions();

}  // namespace options
