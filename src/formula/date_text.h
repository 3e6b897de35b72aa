// Date texts (EV) for callers outside the formula language.
#pragma once
#include <string>

namespace formula {

// The system date as the today function gives it: "YY-MM-DD".
std::string todayText();

}  // namespace formula
