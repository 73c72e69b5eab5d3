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
    void TearDown() override { std::filesystem::remove_all(dir); }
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
