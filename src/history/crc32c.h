// CRC-32C (Castagnoli, reflected polynomial 0x82F63B78, initial value and
// final xor 0xFFFFFFFF): the checksum of the run history's snapshots.
// A plain table-driven version; "123456789" gives 0xE3069283.
#pragma once

#include <cstddef>
#include <cstdint>

// Continues a checksum over more bytes: start with crc = 0.
std::uint32_t Crc32c(std::uint32_t crc, const void* data, std::size_t size);
