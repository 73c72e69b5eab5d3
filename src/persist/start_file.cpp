// The StartFile: the path of the last state file opened or saved under a new
// name, kept in the user's configuration folder.
#include "persist/start_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "persist/atomic_write.h"
#include "persist/io_error.h"
#include "persist/read_all.h"

namespace {

// HOME wins when set and non-empty, then the real user's password entry. "/" is the last resort,
// which puts the configuration under "/.config".
std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
    return "/";
}

// Creates every missing folder of path; an existing folder is fine.
void MakeFolders(const std::string& path) {
    // Each prefix that ends before a '/' or at the end is made in turn. "/a//b" tries "/a", skips
    // "/a/" because it ends in a slash, then tries "/a//b". The lone leading "/" is never made.
    for (std::string::size_type pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string prefix = path.substr(0, pos);
        if (prefix.empty() || prefix.back() == '/') continue;
        if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) throw IoErrorFromErrno(errno, prefix);
    }
}

constexpr char kStop1 = 13;
constexpr char kStop2 = 26;

}  // namespace

std::string StartFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // An empty or relative XDG_CONFIG_HOME is passed over for HOME/.config.
    const std::string base = (config && config[0] == '/') ? std::string(config) : HomeFolder() + "/.config";
    return base + "/Morvane1/Start.mv1";
}

void EnsureStartFile(const std::string& path) {
    const std::string folder = ParentFolder(path);
    if (folder != "." && folder != "/") MakeFolders(folder);
    // O_EXCL makes the existence test and the creation one step, and an existing file is left as
    // it is.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return;
        throw IoErrorFromErrno(errno, path);
    }
    if (close(fd) != 0) throw IoErrorFromErrno(errno);
}

std::string ReadStartFile(const std::string& path) {
    const int fd = OpenRegularForReading(path);
    const std::string stops{kStop1, kStop2};
    // Reading stops after the first chunk that passes the limit or holds a stop character, so at
    // most one chunk more than needed is read.
    std::string text = ReadAllAndClose(fd, [&](const std::string& t) {
        return t.size() > kMaxStartLine || t.find_first_of(stops) != std::string::npos;
    });
    // A stop inside the first chunk makes a long file acceptable: 5000 bytes with a CR at offset
    // 10 give 10 bytes and no error.
    const auto stop = text.find_first_of(stops);
    if (stop != std::string::npos) text.resize(stop);
    if (text.size() > kMaxStartLine)
        throw IoError(kIoFileTooLarge, "File too large: the StartFile holds one path of at most " +
                                           std::to_string(kMaxStartLine) + " bytes");
    return text;
}

void WriteStartFile(const std::string& path, const std::string& line) {
    WriteFileReplacing(path, line, InPlace::Allowed);
}
