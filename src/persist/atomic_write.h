// Writes a whole file through a temporary file in the same folder that
// replaces the target only when complete, after which the folder is synced
// too, so that a completed write survives a power cut; a failed write leaves
// the old file whole. One exception, for the callers that allow it (state
// files and their companions): when the folder refuses new files but the
// existing file may be written, the file is truncated and written in place,
// and a failure then leaves it as far as it was written. Everywhere else
// (exports, pictures) such a write is refused before the file is touched.
// Folders, devices and pipes are never written nor removed; a write through
// a symbolic link replaces the file it names and keeps the link. Throws
// IoError.
//
// The room of an output written at the end of a long piece of work can be
// taken at the start (OutputReservation): the temporary file is then made at
// its full size at once, and the write at the end fills it and renames it,
// so it needs no new room on the disk (except on copy-on-write file systems
// such as btrfs or ZFS, which allocate anew on every write).
//
// The temporary file has no name (O_TMPFILE) while it is written, where the
// file system offers that: a process killed meanwhile (SIGKILL) leaves
// nothing. It gets its ".NAME.XXXXXX" name only to be renamed over the
// target; the named temporary files of writes under way are known to signal
// handlers (pending_temp.h), so a process that ends on a signal leaves the
// old file and no litter.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Whether a file the user may write in a folder that refuses new files is
// written in place (truncated and written) or refused.
enum class InPlace { Refused, Allowed };

void WriteFileReplacing(const std::string& path, std::string_view bytes, InPlace inPlace = InPlace::Refused);

// The same write in pieces, for outputs too large to hold in memory:
//   ReplacingFile f(path);       // checks the target, creates the temporary
//   f.Write(piece); ...          // appends
//   f.Commit();                  // puts it in place
// Destroyed without Commit (a failure, an exception), it removes the
// temporary file and the target stays as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(const std::string& path, InPlace inPlace = InPlace::Refused);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void Write(std::string_view bytes);
    void Commit();

private:
    void Abandon() noexcept;

    std::string target_;  // after links
    std::string temp_;    // empty when written in place (or not named yet)
    int fd_ = -1;
    int slot_ = -1;       // the temporary's entry for the signal handler
    bool truncated_ = false;
    std::size_t reserved_ = 0;  // bytes the temporary was made with (a reservation)
    std::size_t written_ = 0;
    bool unnamed_ = false;      // a reserved temporary without a name yet
    bool WrittenInPlace() const { return temp_.empty() && !unnamed_; }
};

// Room taken at once for a file written later through ReplacingFile or
// WriteFileReplacing: checks the target as CheckWritable does, then makes
// the temporary file in its folder at `size` bytes (zeros). The temporary
// has no name (O_TMPFILE) until the write puts it in place, so a process
// killed meanwhile leaves nothing; where the file system does not offer
// that, it is a hidden ".NAME.XXXXXX" file. The write of the same target
// (links followed) takes the temporary over; destroyed before, the
// reservation removes it. Where the file is written in place, nothing is
// reserved. Throws IoError (Disk full when the room is not there).
class OutputReservation {
public:
    OutputReservation(const std::string& path, std::size_t size, InPlace inPlace);
    ~OutputReservation();
    OutputReservation(const OutputReservation&) = delete;
    OutputReservation& operator=(const OutputReservation&) = delete;

private:
    friend class ReplacingFile;
    std::string target_;
    std::string temp_;  // empty when taken over or written in place
    int fd_ = -1;
    int slot_ = -1;
    std::size_t size_ = 0;
};

// Throws the IoError that WriteFileReplacing(path, ...) would throw for want
// of a folder or of permission, without touching the file: the folder exists
// and a file can be created there, or the file itself can be written. A disk
// that fills up is found only by the write itself.
void CheckWritable(const std::string& path, InPlace inPlace = InPlace::Refused);

// The file a write to path replaces: path with its symbolic links followed
// (a dangling link gives the path it names). Throws IoError for a loop.
std::string ReplaceTarget(const std::string& path);
