// The comment file that goes with a state file: its name and its lines.
#include "persist/comment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "persist/atomic_write.h"
#include "persist/read_all.h"

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length a UTF-8 lead byte announces; 0 for a byte that starts nothing.
std::size_t SequenceLength(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF4) return 4;
    return 0;
}

// Where the last character of name[0, end) starts: a whole UTF-8 sequence,
// or a single byte where the bytes are no such sequence.
std::size_t LastCharacterStart(const std::string& name, std::size_t end) {
    std::size_t start = end - 1;
    while (start > 0 && end - start < 4 && IsContinuation(static_cast<unsigned char>(name[start]))) --start;
    if (SequenceLength(static_cast<unsigned char>(name[start])) == end - start) return start;
    return end - 1;
}

IoError TooLarge() {
    return IoError(kIoFileTooLarge, "File too large: a comment file may hold at most " +
                                        std::to_string(kMaxCommentBytes / (1024 * 1024)) + " MiB");
}

}  // namespace

std::string CommentFileName(const std::string& currentFileName) {
    std::size_t end = currentFileName.size();
    for (int n = 0; n < 4; ++n) {
        if (end == 0) return currentFileName + ".txt";  // three characters or fewer
        end = LastCharacterStart(currentFileName, end);
    }
    return currentFileName.substr(0, end) + ".txt";
}

std::optional<std::vector<std::string>> LoadCommentLines(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        throw IoError(kIoNotRegularFile);
    }
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxCommentBytes) {
        close(fd);
        throw TooLarge();
    }
    // The size is checked again while reading: the file may grow meanwhile.
    const std::string text = ReadAllAndClose(fd, [](const std::string& t) { return t.size() > kMaxCommentBytes; });
    if (text.size() > kMaxCommentBytes) throw TooLarge();

    std::vector<std::string> lines;
    std::string line;
    bool pending = false;  // characters since the last line break
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
        } else {
            line += c;
            pending = true;
        }
    }
    if (pending) lines.push_back(std::move(line));
    return lines;
}

void SaveCommentLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    WriteFileReplacing(path, text, InPlace::Allowed);
}
