// The state file record as bytes: what a caller keeps between loads and
// saves (its padding goes into the next save). Packing, unpacking and the
// file's reading and writing are state_file.h's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kTaonRecordSize = 3784;

struct TaonFileRecord {
    std::array<std::uint8_t, kTaonRecordSize> bytes{};
};
