// The StartFile and the comment file.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "persist/comment_file.h"
#include "persist/io_error.h"
#include "persist/start_file.h"
#include "persist_test_util.h"

namespace {

using Lines = std::vector<std::string>;

// Fixture that gives each test its own temporary folder; the tests that count the folder's entries
// expect it to hold only what the test itself writes.
class TextFileTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
};

// Sets or clears an environment variable for the life of the object.
class EnvVar {
public:
    // The old value is saved before the change so that the destructor can put it back; a null
    // value unsets the variable, which is how the unset XDG_CONFIG_HOME case is made.
    EnvVar(const char* name, const char* value) : name_(name) {
        // The text behind the pointer from std::getenv may be overwritten by the setenv below, so
        // it is copied into old_ first.
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty old_ means the variable did not exist before, so it is removed rather than set to
    // an empty string.
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the caller's pointer is kept, not a copy; every use here passes a string literal, which
    // outlives the object.
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// Only an absolute XDG_CONFIG_HOME is used; unset, empty or relative values all fall back to HOME
// plus .config, for example "/home/u" plus ".config/Morvane1/Start.mv1".
TEST(StartFile, PathLiesInTheUserConfigurationFolder) {
    const struct {
        const char* xdg;
        const char* expected;
    } cases[] = {
        {"/cfg/x", "/cfg/x/Morvane1/Start.mv1"},
        {nullptr, "/home/u/.config/Morvane1/Start.mv1"},
        {"", "/home/u/.config/Morvane1/Start.mv1"},
        {"relative/cfg", "/home/u/.config/Morvane1/Start.mv1"},
    };
    EnvVar home("HOME", "/home/u");
    for (const auto& c : cases) {
        // Made inside the loop, so each case's value is undone at the end of its iteration and
        // cannot leak into the next case.
        EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(StartFilePath(), c.expected) << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST_F(TextFileTest, EnsureStartFileCreatesFolderAndEmptyFileOnce) {
    // Points the configuration folder into the temporary folder, where Morvane1 does not exist
    // yet, so EnsureStartFile has to create the folder as well as the file.
    EnvVar xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
    const std::string path = StartFilePath();
    EnsureStartFile(path);
    EXPECT_EQ(ptest::ReadBytes(path), "");
    EXPECT_EQ(ReadStartFile(path), "");

    WriteStartFile(path, "/runs/cube.mrv1");
    // The second call finds the file already there and must leave the written path in it rather
    // than empty it again.
    EnsureStartFile(path);
    EXPECT_EQ(ReadStartFile(path), "/runs/cube.mrv1");
}

TEST_F(TextFileTest, StartFileHoldsExactlyThePath) {
    const std::string path = dir / "Start.mv1";
    const std::string paths[] = {
        "C:\\runs\\cube.mrv1",
        "/tmp/Ünïcødé/κύβος φ.mrv1",
        "/a/b.mrv1",  // shorter than the one before: nothing of it may remain
        "",
    };
    for (const auto& p : paths) {
        // Each write replaces the whole file; reading the raw bytes shows that no tail of a longer
        // earlier path is left behind.
        WriteStartFile(path, p);
        EXPECT_EQ(ptest::ReadBytes(path), p);
        EXPECT_EQ(ReadStartFile(path), p);
    }
    // Only Start.mv1 remains, so writing leaves no temporary or backup file beside it.
    EXPECT_EQ(ptest::Entries(dir.path()).size(), 1u);
}

// Reading stops at the first CR or byte 26, whichever comes first; a lone LF is part of the path,
// so "x\n\x1a\r" reads as "x\n".
TEST_F(TextFileTest, StartFileReadingStopsAtCarriageReturnOrChar26) {
    const struct {
        std::string content;
        std::string line;
    } cases[] = {
        {"/a/b.mrv1\r\n", "/a/b.mrv1"},
        {"/a/b.mrv1\rmore text", "/a/b.mrv1"},
        {"/a/b.mrv1\x1a" "after", "/a/b.mrv1"},
        {"/a/\nb.mrv1\n", "/a/\nb.mrv1\n"},
        {"\r/a/b.mrv1", ""},
        {"x\n\x1a\r", "x\n"},
        {std::string(4096, 'q') + "\r" + std::string(10000, 'x'), std::string(4096, 'q')},
        {std::string(4096, 'q'), std::string(4096, 'q')},
    };
    for (const auto& c : cases) {
        ptest::WriteBytes(dir / "Start.mv1", c.content);
        EXPECT_EQ(ReadStartFile(dir / "Start.mv1"), c.line) << "content " << testing::PrintToString(c.content);
    }
}

// A StartFile that cannot hold a path is refused at once: longer than a path
// can be, or no regular file (reading /dev/zero or a pipe would not end).
TEST_F(TextFileTest, StartFileThatIsNoPathIsRefused) {
    // 4097 bytes before the CR are one more than a path may hold, so the file is refused even
    // though a terminator follows; huge.mv1 has no terminator in a whole MiB.
    ptest::WriteBytes(dir / "long.mv1", std::string(4097, 'q') + "\r");
    ptest::WriteBytes(dir / "huge.mv1", std::string(1 << 20, 'q'));
    std::filesystem::create_symlink("/dev/zero", dir / "zero.mv1");
    // If mkfifo failed, the pipe case would test nothing, hence ASSERT rather than EXPECT.
    ASSERT_EQ(mkfifo((dir / "pipe.mv1").c_str(), 0666), 0);
    std::filesystem::create_directory(dir / "folder.mv1");
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"long.mv1", "File too large: the StartFile holds one path of at most 4096 bytes"},
        {"huge.mv1", "File too large: the StartFile holds one path of at most 4096 bytes"},
        {"zero.mv1", "Not a regular file"},
        {"pipe.mv1", "Not a regular file"},
        {"folder.mv1", "Not a regular file"},
    };
    for (const auto& c : cases) {
        try {
            ReadStartFile(dir / c.name);
            // Because this records a failure instead of returning, the loop goes on and every case
            // is reported.
            ADD_FAILURE() << c.name << " was read";
        } catch (const IoError& e) {
            EXPECT_STREQ(e.what(), c.text) << c.name;
        }
    }
}

TEST_F(TextFileTest, MissingStartFileFails) {
    // The inner catch checks the message and then rethrows, so that EXPECT_THROW also sees the
    // exception's type.
    EXPECT_THROW(
        {
            try {
                ReadStartFile(dir / "Start.mv1");
            } catch (const IoError& e) {
                EXPECT_STREQ(e.what(), "File not found");
                throw;
            }
        },
        IoError);
}

// Four characters are dropped and ".txt" is added: "/x/y.mrv1" loses "mrv1", giving "/x/y." and
// then "/x/y..txt". Names of fewer than four characters are kept whole, and exactly four leaves
// only ".txt".
TEST(CommentFile, NameDropsTheLastFourCharactersAndAddsTxt) {
    const struct {
        const char* state;
        const char* comment;
    } cases[] = {
        {"C:\\runs\\cube.mrv1", "C:\\runs\\cube..txt"},
        {"/x/y.mrv1", "/x/y..txt"},
        {"/x/state", "/x/s.txt"},
        {"abcd", ".txt"},
        {"abc", "abc.txt"},
        {"", ".txt"},
        // Characters, not bytes: UTF-8 sequences of two, three and four bytes.
        {"W\xc3\xbcrfel.\xc3\xa4\xc3\xb6\xc3\xbc", "W\xc3\xbcrfel.txt"},
        {"/d/\xe2\x82\xac\xe2\x82\xac.mrv1", "/d/\xe2\x82\xac\xe2\x82\xac..txt"},
        {"/d/x.\xe2\x82\xac\xf0\x9f\x98\x80\xc3\xa4", "/d/x.txt"},
        {"\xc3\xa4\xc3\xb6\xc3\xbc", "\xc3\xa4\xc3\xb6\xc3\xbc.txt"},  // three characters: whole
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", ".txt"},
        // Bytes that form no UTF-8 sequence count one each.
        {"/d/a\xe4\xf6\xfc", "/d/.txt"},
        {"/d/ab\x80\x80\x80\x80", "/d/ab.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(CommentFileName(c.state), c.comment) << c.state;
}

// CR, LF and CR LF each end a line; a final break adds no empty line, yet "\n\n" gives two empty
// lines. Byte 26 stays in the text here, unlike in the StartFile.
TEST_F(TextFileTest, LoadingSplitsAtEveryKindOfLineBreak) {
    const struct {
        std::string content;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"\n\n", {"", ""}},
        {"\r\r\n", {"", ""}},
        {"\n\r", {"", ""}},
        {"x\r", {"x"}},
        {"tab\there \xc3\xa4\x1a", {"tab\there \xc3\xa4\x1a"}},
    };
    for (const auto& c : cases) {
        ptest::WriteBytes(dir / "c..txt", c.content);
        EXPECT_EQ(LoadCommentLines(dir / "c..txt"), std::optional<Lines>(c.lines))
            << "content " << testing::PrintToString(c.content);
    }
}

// A missing file or a missing folder yields nullopt instead of an IoError, unlike ReadStartFile.
TEST_F(TextFileTest, CommentThatCannotBeOpenedGivesNothing) {
    for (const std::string& p : {dir / "none..txt", dir / "no-folder/x..txt"})
        EXPECT_EQ(LoadCommentLines(p), std::nullopt) << p;
}

// A comment file that is no regular file or over 16 MiB is refused at once;
// /dev/zero as a comment file must not fill the memory.
TEST_F(TextFileTest, CommentThatIsNoTextFileIsRefused) {
    std::filesystem::create_directory(dir / "folder..txt");
    std::filesystem::create_symlink("/dev/zero", dir / "z..txt");
    ASSERT_EQ(mkfifo((dir / "pipe..txt").c_str(), 0666), 0);
    ptest::WriteBytes(dir / "big..txt", "");
    // truncate sets the size to 16 MiB plus one byte without writing any data, so only the size
    // check can refuse the file.
    ASSERT_EQ(truncate((dir / "big..txt").c_str(), (16 << 20) + 1), 0);
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"folder..txt", "Not a regular file"},
        {"z..txt", "Not a regular file"},
        {"pipe..txt", "Not a regular file"},
        {"big..txt", "File too large: a comment file may hold at most 16 MiB"},
    };
    for (const auto& c : cases) {
        try {
            LoadCommentLines(dir / c.name);
            ADD_FAILURE() << c.name << " was read";
        } catch (const IoError& e) {
            EXPECT_STREQ(e.what(), c.text) << c.name;
        }
    }
    // Exactly 16 MiB is read.
    ASSERT_EQ(truncate((dir / "big..txt").c_str(), 16 << 20), 0);
    // The file is now exactly the limit; its zero bytes hold no line break, so they load as one
    // line of 16 MiB.
    const auto lines = LoadCommentLines(dir / "big..txt");
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(lines->size(), 1u);
    EXPECT_EQ(lines->front().size(), std::size_t{16} << 20);
}

// Lines are joined with CR LF and no break is added at the end, so {} writes an empty file and
// {"", ""} writes a single CR LF.
TEST_F(TextFileTest, SavingJoinsLinesWithCrLfAndNoFinalBreak) {
    const struct {
        Lines lines;
        std::string content;
    } cases[] = {
        {{"a", "", "b"}, "a\r\n\r\nb"},
        {{"only"}, "only"},
        {{}, ""},
        {{"", ""}, "\r\n"},
    };
    const std::string path = dir / "c..txt";
    for (const auto& c : cases) {
        SaveCommentLines(path, c.lines);
        EXPECT_EQ(ptest::ReadBytes(path), c.content);
    }

    // Lone line feeds come back with CR LF between the lines.
    ptest::WriteBytes(path, "first\nsecond\nthird\n");
    // The final LF only ends "third" and adds no fourth line, so saving again gives CR LF between
    // the lines and no break at the end.
    SaveCommentLines(path, *LoadCommentLines(path));
    EXPECT_EQ(ptest::ReadBytes(path), "first\r\nsecond\r\nthird");
    // Saving over the file leaves only c..txt in the folder.
    EXPECT_EQ(ptest::Entries(dir.path()).size(), 1u);
}
