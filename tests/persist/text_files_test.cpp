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

class TextFileTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
};

// Sets or clears an environment variable for the life of the object.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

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
        EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(StartFilePath(), c.expected) << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST_F(TextFileTest, EnsureStartFileCreatesFolderAndEmptyFileOnce) {
    EnvVar xdg("XDG_CONFIG_HOME", (dir / "config").c_str());
    const std::string path = StartFilePath();
    EnsureStartFile(path);
    EXPECT_EQ(ptest::ReadBytes(path), "");
    EXPECT_EQ(ReadStartFile(path), "");

    WriteStartFile(path, "/runs/cube.mrv1");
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
        WriteStartFile(path, p);
        EXPECT_EQ(ptest::ReadBytes(path), p);
        EXPECT_EQ(ReadStartFile(path), p);
    }
    EXPECT_EQ(ptest::Entries(dir.path()).size(), 1u);
}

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
        {std::string(10000, 'q') + "\r", std::string(10000, 'q')},
    };
    for (const auto& c : cases) {
        ptest::WriteBytes(dir / "Start.mv1", c.content);
        EXPECT_EQ(ReadStartFile(dir / "Start.mv1"), c.line) << "content " << testing::PrintToString(c.content);
    }
}

TEST_F(TextFileTest, MissingStartFileFails) {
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
    };
    for (const auto& c : cases) EXPECT_EQ(CommentFileName(c.state), c.comment) << c.state;
}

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

TEST_F(TextFileTest, CommentThatCannotBeOpenedGivesNothing) {
    std::filesystem::create_directory(dir / "folder..txt");
    for (const std::string& p : {dir / "none..txt", dir / "no-folder/x..txt", dir / "folder..txt"})
        EXPECT_EQ(LoadCommentLines(p), std::nullopt) << p;
}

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
    SaveCommentLines(path, *LoadCommentLines(path));
    EXPECT_EQ(ptest::ReadBytes(path), "first\r\nsecond\r\nthird");
    EXPECT_EQ(ptest::Entries(dir.path()).size(), 1u);
}
