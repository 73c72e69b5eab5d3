// The time stamps of the run history.
#pragma once

#include <string>

// The current time as ISO 8601 UTC with milliseconds.
std::string UtcNowIso8601();
