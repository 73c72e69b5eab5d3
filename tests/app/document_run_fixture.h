// The fixture of the tests of the document's runs: a document in a
// temporary folder, a listener that writes down what it hears, and the
// document's thread played by the test (it delivers when the worker woke it).
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/document.h"
#include "core/time_step.h"
#include "persist/persist_test_util.h"
#include "persist/state_file.h"


inline bool SameStored(const SimState& a, const SimState& b) {
    TaonFileRecord ra, rb;
    PackTaonRecord(a, ra);
    PackTaonRecord(b, rb);
    return ra.bytes == rb.bytes;
}

struct Heard : DocumentListener {
    std::vector<std::string> events;
    std::vector<std::int32_t> stepCounts;  // StepCounter at each StepDone
    std::function<void()> onStep;
    void RunningChanged(bool running) override { events.push_back(running ? "running" : "stopping"); }
    void StepDone() override {
        events.push_back("step");
        lastStep = current ? current() : 0;
        stepCounts.push_back(lastStep);
        if (onStep) onStep();
    }
    void StateReplaced(const StateChange&) override {
        events.push_back("replaced");
        atReplace = lastStep;
    }
    void RunEnded() override { events.push_back("ended"); }
    void RecordingStopped(const std::string& why) override {
        events.push_back("recording stopped");
        stoppedWhy = why;
    }
    std::function<std::int32_t()> current;
    std::int32_t lastStep = 0, atReplace = -1;
    std::string stoppedWhy;
};

class DocumentRunTest : public ::testing::Test {
protected:
    ptest::TempDir dir;
    Document doc;
    Heard heard;
    std::string startFile = dir / "Start.mv1";

    void SetUp() override {
        heard.current = [this] { return doc.Sim().StepCounter; };
        doc.AddListener(&heard);
    }
    void TearDown() override { doc.RemoveListener(&heard); }

    std::string Write(const std::string& name, const SimState& s) {
        const std::string path = dir / name;
        TaonFileRecord r;
        PackTaonRecord(s, r);
        WriteStateFile(path, r);
        return path;
    }
    void StartWith(const std::string& file) {
        ptest::WriteBytes(startFile, file);
        doc.StartUp(startFile);
    }
    // The document's thread: takes what the worker did when woken, until
    // `done` says so (false after 30 s).
    template <class Done>
    bool DeliverUntil(Done done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        int delivered = 0;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            if (const int w = wakes.load(); w != delivered) {
                delivered = w;
                doc.Deliver();
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    void OnAWorker() {
        doc.SetWake([this] { ++wakes; }, std::chrono::milliseconds(0));
    }
    std::atomic<int> wakes{0};
};

