// State files of the command-line tool through the one record buffer.
#include "cli/state_io.h"

#include "persist/atomic_write.h"
#include "persist/state_file.h"

SimState FreshState() {
    SimState s;
    s.TaonCount = kMaxTaons;
    s.StopFlag = 1;
    return s;
}

void LoadState(const std::string& path, SimState& s) {
    try {
        ReadStateFile(path, TaonRecordBuffer);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
    UnpackTaonRecord(s, TaonRecordBuffer);
}

void CheckOutput(const std::string& path) {
    try {
        CheckWritable(path);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
}

void SaveState(const std::string& path, const SimState& s) {
    PackTaonRecord(s, TaonRecordBuffer);
    try {
        WriteStateFile(path, TaonRecordBuffer);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
}
