// Writes a whole file through a temporary file in the same folder that
// replaces the target only when complete; a failed write leaves the old file
// whole. One exception: when the folder refuses new files but the existing
// file may be written, the file is truncated and written in place, and a
// failure then leaves it as far as it was written. Folders, devices and pipes
// are never written. Throws IoError.
#pragma once

#include <string>
#include <string_view>

void WriteFileReplacing(const std::string& path, std::string_view bytes);

// Throws the IoError that WriteFileReplacing(path, ...) would throw for want
// of a folder or of permission, without touching the file: the folder exists
// and a file can be created there, or the file itself can be written. A disk
// that fills up is found only by the write itself.
void CheckWritable(const std::string& path);

