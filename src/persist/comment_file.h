// The comment file of a state file: the commentary text, lines separated by
// CR LF, no header, no line break after the last line.
#pragma once

#include <optional>
#include <string>
#include <vector>

// The state file name less its last four characters, plus ".txt"
// (cube.mrv1 -> cube..txt); a name of three characters or fewer is used whole.
std::string CommentFileName(const std::string& currentFileName);

// The lines of the file (CR LF, lone CR and lone LF each end a line), or
// nothing when the file cannot be opened. Throws IoError on a failing read.
std::optional<std::vector<std::string>> LoadCommentLines(const std::string& path);

// Writes the lines joined by CR LF. Throws IoError.
void SaveCommentLines(const std::string& path, const std::vector<std::string>& lines);
