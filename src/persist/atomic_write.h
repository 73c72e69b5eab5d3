// Writes a whole file through a temporary file in the same folder that
// replaces the target only when complete; a failed write leaves the old file
// whole. Throws IoError.
#pragma once

#include <string>
#include <string_view>

void WriteFileReplacing(const std::string& path, std::string_view bytes);
