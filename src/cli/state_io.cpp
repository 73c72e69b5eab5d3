// State files of the command-line tool, through the record the caller keeps.
#include "cli/state_io.h"

#include "app/state_io.h"
#include "persist/atomic_write.h"
#include "persist/state_file.h"

SimState FreshState() {
    SimState s;
    s.TaonCount = kMaxTaons;
    s.StopFlag = 1;
    return s;
}

void LoadState(const std::string& path, SimState& s, TaonFileRecord& record) {
    try {
        LoadStateFile(path, s, record);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
}

void CheckOutput(const std::string& path) {
    try {
        CheckWritable(path, InPlace::Allowed);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
}

std::unique_ptr<OutputReservation> ReserveOutput(const std::string& path) {
    try {
        return std::make_unique<OutputReservation>(path, kTaonRecordSize, InPlace::Allowed);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
}

void SaveState(const std::string& path, const SimState& s, TaonFileRecord& record) {
    try {
        SaveStateFile(path, s, record);
    } catch (const AppError& e) {
        throw FileError(path, e);
    }
}
