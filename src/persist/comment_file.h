// The comment file of a state file: the commentary text, lines separated by
// CR LF, no header, no line break after the last line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The largest comment file that is read: 16 MiB.
inline constexpr std::size_t kMaxCommentBytes = std::size_t{16} << 20;

// The state file name less its last four characters, plus ".txt"
// (cube.mrv1 -> cube..txt); a name of three characters or fewer is used whole.
// Names are UTF-8 bytes (the file names the program keeps): a character is
// one UTF-8 sequence, "Würfel.äöü" gives "Würfel.txt"; a byte that belongs to
// no valid sequence counts as one character.
std::string CommentFileName(const std::string& currentFileName);

// The lines of the file (CR LF, lone CR and lone LF each end a line), or
// nothing when the file cannot be opened. A folder, device or pipe is refused
// with "Not a regular file", a file over kMaxCommentBytes with "File too
// large"; neither waits nor reads more than that. Throws IoError, also on a
// failing read.
std::optional<std::vector<std::string>> LoadCommentLines(const std::string& path);

// Writes the lines joined by CR LF. Throws IoError.
void SaveCommentLines(const std::string& path, const std::vector<std::string>& lines);
