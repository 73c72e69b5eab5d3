// Writes a whole file through a temporary file in the same folder that
// replaces the target only when complete, after which the folder is synced
// too, so that a completed write survives a power cut; a failed write leaves
// the old file whole. One exception: when the folder refuses new files but
// the existing file may be written, the file is truncated and written in
// place, and a failure then leaves it as far as it was written. Folders,
// devices and pipes are never written nor removed; a write through a
// symbolic link replaces the file it names and keeps the link. Throws
// IoError.
//
// The temporary files of writes under way are known to signal handlers
// (pending_temp.h), so a process that ends on a signal leaves the old file
// and no litter.
#pragma once

#include <string>
#include <string_view>

void WriteFileReplacing(const std::string& path, std::string_view bytes);

// The same write in pieces, for outputs too large to hold in memory:
//   ReplacingFile f(path);       // checks the target, creates the temporary
//   f.Write(piece); ...          // appends
//   f.Commit();                  // puts it in place
// Destroyed without Commit (a failure, an exception), it removes the
// temporary file and the target stays as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    void Abandon() noexcept;

    std::string target_;  // after links
    std::string temp_;    // empty when written in place
    int fd_ = -1;
    int slot_ = -1;       // the temporary's entry for the signal handler
    bool truncated_ = false;
};

// Throws the IoError that WriteFileReplacing(path, ...) would throw for want
// of a folder or of permission, without touching the file: the folder exists
// and a file can be created there, or the file itself can be written. A disk
// that fills up is found only by the write itself.
void CheckWritable(const std::string& path);

// The file a write to path replaces: path with its symbolic links followed
// (a dangling link gives the path it names). Throws IoError for a loop.
std::string ReplaceTarget(const std::string& path);
