// The StartFile: one path, no line break, the last state file opened or
// saved under a new name. It lives at $XDG_CONFIG_HOME/Morvane1/Start.mv1
// (default ~/.config/Morvane1/Start.mv1).
#pragma once

#include <cstddef>
#include <string>

// The fixed path of the StartFile (does not create anything).
std::string StartFilePath();

// Creates the StartFile empty, with its folder, when it does not exist.
// Throws IoError.
void EnsureStartFile(const std::string& path);

// The longest path the StartFile may hold: what a path can be on this system.
inline constexpr std::size_t kMaxStartLine = 4096;

// Content up to the first CR (13), character 26 or the end. A folder, device
// or pipe is refused without waiting, and so is a content longer than
// kMaxStartLine bytes before the stop (read no further). Throws IoError.
std::string ReadStartFile(const std::string& path);

// Replaces the content with exactly the bytes of line. Throws IoError.
void WriteStartFile(const std::string& path, const std::string& line);
