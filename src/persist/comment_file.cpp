// The comment file that goes with a state file: its name and its lines.
#include "persist/comment_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "persist/atomic_write.h"
#include "persist/read_all.h"

std::string CommentFileName(const std::string& currentFileName) {
    // Characters are bytes here, as in the 8-bit text of the files.
    if (currentFileName.size() <= 3) return currentFileName + ".txt";
    return currentFileName.substr(0, currentFileName.size() - 4) + ".txt";
}

std::optional<std::vector<std::string>> LoadCommentLines(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // a folder is no file to open
        close(fd);
        return std::nullopt;
    }
    const std::string text = ReadAllAndClose(fd, [](const std::string&) { return false; });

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
    WriteFileReplacing(path, text);
}
