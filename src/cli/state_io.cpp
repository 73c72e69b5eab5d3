// State files of the command-line tool, through the record the caller keeps.
#include "cli/state_io.h"

#include "app/file_errors.h"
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
    // AboutFile runs the load so that a failure becomes an IoError carrying this path.
    AboutFile(path, [&] { LoadStateFile(path, s, record); });
}

std::unique_ptr<OutputReservation> ReserveOutput(const std::string& path) {
    // The room is sized to one state record, kTaonRecordSize. The caller must keep the returned
    // object alive until SaveState writes the same path.
    return AboutFile(path, [&] { return std::make_unique<OutputReservation>(path, kTaonRecordSize, InPlace::Allowed); });
}

void SaveState(const std::string& path, const SimState& s, TaonFileRecord& record) {
    AboutFile(path, [&] { SaveStateFile(path, s, record); });
}
