// A GoogleTest fixture for command-line tests: a fresh folder of its own per
// test (named after the process and the test), removed afterwards, and a
// helper that writes a state file into it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "persist/state_file.h"

class CliFolderTest : public ::testing::Test {
protected:
    explicit CliFolderTest(std::string prefix) : prefix_(std::move(prefix)) {}
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              (prefix_ + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    // A test may leave folders closed to writing; they are opened first, so
    // that the folder goes also when the tests do not run as root.
    void TearDown() override {
        namespace fs = std::filesystem;
        std::error_code walk, ignored;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ignored);
        for (auto it = fs::recursive_directory_iterator(dir, walk); !walk && it != fs::recursive_directory_iterator();
             it.increment(walk))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir);
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    void Write(const std::string& name, const SimState& s) const {
        TaonFileRecord r;
        PackTaonRecord(s, r);
        WriteStateFile(P(name), r);
    }
    std::filesystem::path dir;

private:
    std::string prefix_;
};
