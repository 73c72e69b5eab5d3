// Loading and saving a state through the caller's record.
#include "app/state_io.h"

#include "persist/state_file.h"

void LoadStateFile(const std::string& path, SimState& s, TaonFileRecord& record) {
    ReadStateFile(path, record);
    UnpackTaonRecord(s, record);
}

void SaveStateFile(const std::string& path, const SimState& s, TaonFileRecord& record) {
    PackTaonRecord(s, record);
    WriteStateFile(path, record);
}
