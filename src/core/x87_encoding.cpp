// Pseudo-denormals to the normal encoding the arithmetic reads them as.
#include "core/x87_encoding.h"

#include <cstdint>
#include <cstring>

Ext80 ArithmeticValue(Ext80 v) {
    std::uint64_t significand;
    std::uint16_t signExp;
    std::memcpy(&significand, &v, 8);
    std::memcpy(&signExp, reinterpret_cast<const unsigned char*>(&v) + 8, 2);
    if ((signExp & 0x7fff) != 0 || (significand >> 63) == 0) return v;
    signExp |= 1;
    Ext80 out = v;
    std::memcpy(reinterpret_cast<unsigned char*>(&out) + 8, &signExp, 2);
    return out;
}
