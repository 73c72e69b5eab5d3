// Writes that replace a file only when complete, and the error texts of
// failing writes and of the mapping from system errors.
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persist/atomic_write.h"
#include "persist/comment_file.h"
#include "persist/io_error.h"
#include "persist/start_file.h"
#include "persist/state_file.h"
#include "persist_test_util.h"

namespace {

class FileWriteTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
};

TaonFileRecord Filled(std::uint8_t byte) {
    TaonFileRecord r;
    r.bytes.fill(byte);
    return r;
}

std::string AsString(const TaonFileRecord& r) { return std::string(r.bytes.begin(), r.bytes.end()); }

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

}  // namespace

TEST(IoErrorText, SystemErrorsMapToTheStandardTexts) {
    const struct {
        int err;
        const char* text;
    } cases[] = {
        {ENOENT, "File not found"},     {ENOTDIR, "Path not found"},     {EACCES, "File access denied"},
        {EPERM, "File access denied"},  {EISDIR, "File access denied"},  {EROFS, "File access denied"},
        {ENOSPC, "Disk full"},          {EDQUOT, "Disk full"},           {EFBIG, "Disk full"},
        // Errors without a text of their own keep their number and add the
        // system's words.
        {EIO, "I/O error 5 (Input/output error)"},
        {ELOOP, "I/O error 40 (Too many levels of symbolic links)"},
        {ENAMETOOLONG, "I/O error 36 (File name too long)"},
        {EAGAIN, "I/O error 11 (Resource temporarily unavailable)"},
    };
    for (const auto& c : cases) EXPECT_STREQ(IoErrorFromErrno(c.err).what(), c.text) << "errno " << c.err;
    EXPECT_STREQ(IoError(kIoReadBeyondEof).what(), "Read beyond end of file");
    EXPECT_STREQ(IoError(kIoNotRegularFile).what(), "Not a regular file");
}

// Failures that hold for root too; nothing is created and nothing is left.
// The check before a long run reports the same errors without writing.
TEST_F(FileWriteTest, FailedStateWritesReportAndLeaveNoTrace) {
    ptest::WriteBytes(dir / "plain", "plain file");
    std::filesystem::create_directory(dir / "folder.mrv1");
    ASSERT_EQ(mkfifo((dir / "pipe.mrv1").c_str(), 0666), 0);
    const struct {
        std::string path;
        const char* text;
    } cases[] = {
        {dir / "no-folder/x.mrv1", "Path not found"},
        {dir / "plain/x.mrv1", "Path not found"},
        {dir / "folder.mrv1", "Not a regular file"},
        {dir / "pipe.mrv1", "Not a regular file"},  // must not wait for a reader either
        {"", "File not found"},
    };
    const auto entriesBefore = ptest::Entries(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        for (const bool check : {false, true}) {
            try {
                check ? CheckWritable(c.path) : WriteStateFile(c.path, Filled(1));
                ADD_FAILURE() << "no error";
            } catch (const IoError& e) {
                EXPECT_STREQ(e.what(), c.text);
            }
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "pipe.mrv1"));
    EXPECT_EQ(ptest::Entries(dir.path()), entriesBefore);
    EXPECT_TRUE(ptest::Entries(dir / "folder.mrv1").empty());
    EXPECT_EQ(ptest::ReadBytes(dir / "plain"), "plain file");
}

// A disk that fills up during the write: a child process with a file size
// limit of 1000 bytes writes over an existing file. The error is "Disk full"
// and the old file stays whole, for all three kinds of file.
TEST_F(FileWriteTest, DiskFullKeepsTheOldFileWhole) {
    const std::string oldBytes = AsString(Filled(0x11));
    const std::string longLine(2000, 'p');
    const struct {
        const char* name;
        std::function<void(const std::string&)> write;
    } writers[] = {
        {"state.mrv1", [](const std::string& p) { WriteStateFile(p, Filled(0x22)); }},
        {"Start.mv1", [&](const std::string& p) { WriteStartFile(p, longLine); }},
        {"state..txt", [&](const std::string& p) { SaveCommentLines(p, {longLine, longLine}); }},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const std::string path = dir / w.name;
        ptest::WriteBytes(path, oldBytes);
        const std::string result = ptest::RunInChild([&]() -> std::string {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "setrlimit failed";
            try {
                w.write(path);
                return "written";
            } catch (const IoError& e) {
                return e.what();
            }
        });
        EXPECT_EQ(result, "Disk full");
        EXPECT_EQ(ptest::ReadBytes(path), oldBytes);
        EXPECT_EQ(ptest::Entries(dir.path()).count(w.name), 1u);
    }
    EXPECT_EQ(ptest::Entries(dir.path()).size(), std::size(writers)) << "temporary file left behind";
}

// A file the user may not write is not replaced, although the folder would
// allow the rename. Root may write anything, so an unprivileged child tries.
TEST_F(FileWriteTest, ReadOnlyFileIsNotReplaced) {
    const std::string path = dir / "ro.mrv1";
    const std::string oldBytes = AsString(Filled(0x33));
    ptest::WriteBytes(path, oldBytes);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    const std::string result = ptest::RunInChild([&]() -> std::string {
        if (!ptest::DropRoot()) return "skip";
        try {
            WriteStateFile(path, Filled(0x44));
            return "written";
        } catch (const IoError& e) {
            return e.what();
        }
    });
    if (result == "skip") GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(result, "File access denied");
    EXPECT_EQ(ptest::ReadBytes(path), oldBytes);
    EXPECT_EQ(ptest::Entries(dir.path()).size(), 1u);
}

ino_t InodeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_ino;
}

// A folder the user may not write, as an unprivileged child: a writable file
// there is truncated and written in place (same file, no temporary file); a
// new file or a read-only file there is refused, before and at the write.
// Where the folder allows it, the file is still replaced (a new inode).
TEST_F(FileWriteTest, WritableFileInAClosedFolderIsWrittenInPlace) {
    const std::string closed = dir / "closed";
    ASSERT_EQ(mkdir(closed.c_str(), 0755), 0);
    const std::string open = closed + "/open.mrv1", locked = closed + "/locked.mrv1", fresh = closed + "/new.mrv1";
    ptest::WriteBytes(open, std::string(5000, 'o'));  // longer than a record: truncated
    ptest::WriteBytes(locked, "locked");
    ASSERT_EQ(chmod(open.c_str(), 0666), 0);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    ASSERT_EQ(chmod(closed.c_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const ino_t inode = InodeOf(open);

    const std::string result = ptest::RunInChild([&]() -> std::string {
        if (!ptest::DropRoot()) return "skip";
        std::string seen;
        auto attempt = [&](const std::function<void()>& f) {
            try {
                f();
                seen += "ok;";
            } catch (const IoError& e) {
                seen += std::string(e.what()) + ";";
            }
        };
        attempt([&] { CheckWritable(open, InPlace::Allowed); });
        attempt([&] { WriteStateFile(open, Filled(0x55)); });
        attempt([&] { SaveCommentLines(open, {"a", "b"}); });
        attempt([&] { WriteStateFile(open, Filled(0x66)); });
        attempt([&] { CheckWritable(locked, InPlace::Allowed); });
        attempt([&] { WriteStateFile(locked, Filled(0x55)); });
        attempt([&] { CheckWritable(fresh, InPlace::Allowed); });
        attempt([&] { WriteStateFile(fresh, Filled(0x55)); });
        return seen;
    });
    if (result == "skip") GTEST_SKIP() << "cannot switch to an unprivileged user";
    EXPECT_EQ(result, "ok;ok;ok;ok;File access denied;File access denied;File access denied;File access denied;");
    EXPECT_EQ(ptest::ReadBytes(open), AsString(Filled(0x66)));
    EXPECT_EQ(InodeOf(open), inode);
    EXPECT_EQ(ModeOf(open), 0666u);
    EXPECT_EQ(ptest::ReadBytes(locked), "locked");
    EXPECT_EQ(ptest::Entries(closed), (std::set<std::string>{"open.mrv1", "locked.mrv1"}));

    ASSERT_EQ(chmod(closed.c_str(), 0755), 0);
    WriteStateFile(open, Filled(0x77));
    EXPECT_NE(InodeOf(open), inode);
    EXPECT_EQ(ptest::ReadBytes(open), AsString(Filled(0x77)));
}

TEST_F(FileWriteTest, PermissionsOfAnExistingFileAreKeptAndNewFilesFollowTheUmask) {
    const std::string existing = dir / "kept.mrv1";
    ptest::WriteBytes(existing, "old");
    ASSERT_EQ(chmod(existing.c_str(), 0604), 0);
    const mode_t oldMask = umask(027);
    WriteFileReplacing(existing, "new");
    WriteFileReplacing(dir / "fresh.mrv1", "new");
    umask(oldMask);
    EXPECT_EQ(ModeOf(existing), 0604u);
    EXPECT_EQ(ModeOf(dir / "fresh.mrv1"), 0640u);  // 0666 & ~027
    EXPECT_EQ(ptest::ReadBytes(existing), "new");
}

// Writing through a symbolic link replaces the file it names (a relative
// link counts from the link's folder) and keeps the link.
TEST_F(FileWriteTest, WriteThroughALinkReplacesItsTarget) {
    std::filesystem::create_directory(dir / "data");
    ptest::WriteBytes(dir / "data/real.mrv1", "old");
    std::filesystem::create_symlink("data/real.mrv1", dir / "link.mrv1");
    std::filesystem::create_symlink("data/new.mrv1", dir / "dangling.mrv1");

    WriteFileReplacing(dir / "link.mrv1", "new");
    WriteFileReplacing(dir / "dangling.mrv1", "created");

    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.mrv1"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.mrv1"));
    EXPECT_EQ(ptest::ReadBytes(dir / "data/real.mrv1"), "new");
    EXPECT_EQ(ptest::ReadBytes(dir / "data/new.mrv1"), "created");
    EXPECT_EQ(ptest::Entries(dir / "data"), (std::set<std::string>{"real.mrv1", "new.mrv1"}));
}

TEST_F(FileWriteTest, WrittenFileHoldsExactlyTheBytesGiven) {
    const std::string bytes("a\0b\r\n\x1a\xff", 7);
    ptest::WriteBytes(dir / "f", std::string(5000, 'z'));
    WriteFileReplacing(dir / "f", bytes);
    EXPECT_EQ(ptest::ReadBytes(dir / "f"), bytes);
    WriteFileReplacing(dir / "f", "");
    EXPECT_EQ(ptest::ReadBytes(dir / "f"), "");
    EXPECT_EQ(ptest::Entries(dir.path()).size(), 1u);
}
