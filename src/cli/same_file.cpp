// Same-file checks of outputs against inputs.
#include "cli/same_file.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "persist/atomic_write.h"

namespace {

// The path a write to or a read of path reaches, links followed, made
// absolute and tidy; the path as given when that cannot be worked out.
std::string FullPath(const std::string& path) {
    std::string target = path;
    try {
        target = ReplaceTarget(path);
    } catch (const std::exception&) {
    }
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
    if (ec) return target;
    const std::filesystem::path full = std::filesystem::weakly_canonical(absolute, ec);
    return ec ? absolute.string() : full.string();
}

bool SameInode(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::string SameFileClash(const std::string& output, const std::string& input, bool inputIsHistory) {
    const std::string out = FullPath(output);
    const std::string in = FullPath(input);
    static const char* const kCompanions[] = {"", "-wal", "-shm", "-journal"};
    for (const char* suffix : kCompanions) {
        if (!inputIsHistory && *suffix) break;
        // SQLite keeps the companions beside the file the links lead to.
        if (out == in + suffix || SameInode(output, in + suffix))
            return output + " is the same file as " + input + suffix +
                   (*suffix ? std::string(", part of the history ") + input : std::string());
    }
    return "";
}
