// The state file record: packing SimState into the 3784-byte record and back,
// and reading and writing the record as the whole content of a file.
#include "persist/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "persist/atomic_write.h"
#include "persist/io_error.h"
#include "persist/read_all.h"

namespace {

// The file holds the 10 bytes of the x87 value; in memory a long double is
// wider, and only its first 10 bytes carry the value.
constexpr std::size_t kExtBytes = 10;
static_assert(sizeof(Ext80) >= kExtBytes);

void Put(TaonFileRecord& r, std::size_t offset, const Ext80& v) {
    std::memcpy(r.bytes.data() + offset, &v, kExtBytes);
}

// Copies bit for bit: no load into a floating-point register, so signalling
// NaNs and the non-canonical x87 encodings stay as they are.
void Get(const TaonFileRecord& r, std::size_t offset, Ext80& v) {
    Ext80 x{};
    std::memcpy(&x, r.bytes.data() + offset, kExtBytes);
    std::memcpy(&v, &x, sizeof(Ext80));
}

int SlotCount(const SimState& s) { return std::clamp(s.TaonCount, 0, kMaxTaons); }

std::size_t SlotOffset(std::size_t base, int k) { return base + kExtBytes * static_cast<std::size_t>(k - 1); }

Ext80 SimState::*const kParams[10] = {&SimState::A1, &SimState::B1, &SimState::A2, &SimState::B2, &SimState::C2,
                                      &SimState::D2, &SimState::A3, &SimState::B3, &SimState::C3, &SimState::D3};

}  // namespace

void PackTaonRecord(const SimState& s, TaonFileRecord& r) {
    Put(r, rec::kDt, s.dt);
    for (std::size_t i = 0; i < 10; ++i) Put(r, rec::kParams + kExtBytes * i, s.*kParams[i]);
    const int n = SlotCount(s);
    for (int k = 1; k <= n; ++k) r.bytes[rec::kPresent + static_cast<std::size_t>(k - 1)] = s.Present[k];
    for (int k = 1; k <= n; ++k) {
        Put(r, SlotOffset(rec::kPosX, k), s.PosX[k]);
        Put(r, SlotOffset(rec::kPosY, k), s.PosY[k]);
        Put(r, SlotOffset(rec::kPosZ, k), s.PosZ[k]);
        Put(r, SlotOffset(rec::kVelX, k), s.VelX[k]);
        Put(r, SlotOffset(rec::kVelY, k), s.VelY[k]);
        Put(r, SlotOffset(rec::kVelZ, k), s.VelZ[k]);
    }
}

void UnpackTaonRecord(SimState& s, const TaonFileRecord& r) {
    s.TaonCount = kMaxTaons;  // a record always holds every slot
    Get(r, rec::kDt, s.dt);
    for (std::size_t i = 0; i < 10; ++i) Get(r, rec::kParams + kExtBytes * i, s.*kParams[i]);
    const int n = kMaxTaons;
    for (int k = 1; k <= n; ++k) s.Present[k] = r.bytes[rec::kPresent + static_cast<std::size_t>(k - 1)];
    for (int k = 1; k <= n; ++k) {
        Get(r, SlotOffset(rec::kPosX, k), s.PosX[k]);
        Get(r, SlotOffset(rec::kPosX, k), s.ShownX[k]);
        Get(r, SlotOffset(rec::kPosX, k), s.NewPosX[k]);
        Get(r, SlotOffset(rec::kPosY, k), s.PosY[k]);
        Get(r, SlotOffset(rec::kPosY, k), s.ShownY[k]);
        Get(r, SlotOffset(rec::kPosY, k), s.NewPosY[k]);
        Get(r, SlotOffset(rec::kPosZ, k), s.PosZ[k]);
        Get(r, SlotOffset(rec::kPosZ, k), s.ShownZ[k]);
        Get(r, SlotOffset(rec::kPosZ, k), s.NewPosZ[k]);
        Get(r, SlotOffset(rec::kVelX, k), s.VelX[k]);
        Get(r, SlotOffset(rec::kVelX, k), s.NewVelX[k]);
        Get(r, SlotOffset(rec::kVelY, k), s.VelY[k]);
        Get(r, SlotOffset(rec::kVelY, k), s.NewVelY[k]);
        Get(r, SlotOffset(rec::kVelZ, k), s.VelZ[k]);
        Get(r, SlotOffset(rec::kVelZ, k), s.NewVelZ[k]);
    }
}

SimState StateFromRecord(const TaonFileRecord& r) {
    SimState s;
    s.StopFlag = 1;
    UnpackTaonRecord(s, r);
    return s;
}

void WriteStateFile(const std::string& path, const TaonFileRecord& r) {
    WriteFileReplacing(path, std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()),
                       InPlace::Allowed);
}

void ReadStateFile(const std::string& path, TaonFileRecord& r) {
    const int fd = OpenRegularForReading(path);
    const std::string bytes =
        ReadAllAndClose(fd, [](const std::string& text) { return text.size() >= kTaonRecordSize; });
    // The bytes read stay in the record even when the file is short.
    std::memcpy(r.bytes.data(), bytes.data(), std::min(bytes.size(), kTaonRecordSize));
    if (bytes.size() < kTaonRecordSize) throw IoError(kIoReadBeyondEof);
}

bool CanOpenForReading(const std::string& path) {
    const int fd = OpenForReading(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}
