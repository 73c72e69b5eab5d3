// The StartFile: one path, no line break, the last state file opened or
// saved under a new name. It lives at $XDG_CONFIG_HOME/Morvane1/Start.mv1
// (default ~/.config/Morvane1/Start.mv1).
#pragma once

#include <string>

// The fixed path of the StartFile (does not create anything).
std::string StartFilePath();

// Creates the StartFile empty, with its folder, when it does not exist.
// Throws IoError.
void EnsureStartFile(const std::string& path);

// Content up to the first CR (13), character 26 or the end. Throws IoError.
std::string ReadStartFile(const std::string& path);

// Replaces the content with exactly the bytes of line. Throws IoError.
void WriteStartFile(const std::string& path, const std::string& line);
