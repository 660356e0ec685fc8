#pragma once

#include <cstdint>
#include <string>

namespace wren {

inline const std::string STD_STRING_EMPTY;

// Smallest power of two >= x; 0 for x <= 0. Inputs above 2^30 have no 32-bit
// answer and wrap to INT32_MIN.
int32_t nextPOT(int32_t x);

// atof of the text keeping at most 7 digits after the first '.'; 0 for null.
// Files written by other tools carry more digits than a float holds, and
// reading them this way keeps positions identical to what the data expects.
double atofTruncated(const char* text);

} // namespace wren
