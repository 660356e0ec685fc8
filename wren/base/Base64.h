#pragma once

#include <cstddef>

namespace wren {

// Bytes that base64Decode allocates for an input of the given length: enough
// for every complete group of four characters plus one spare byte.
size_t base64DecodedCapacity(size_t inputLength);

// Decodes RFC 4648 Base64 (A-Z, a-z, 0-9, '+', '/'). Characters outside the
// alphabet (line breaks, spaces) are skipped; decoding ends at the first '='
// or at the end of the input, where an incomplete group is dropped.
// Returns the number of decoded bytes in *output, a malloc'ed buffer the
// caller frees (also when 0 bytes were decoded). A lone character before '='
// or an allocation failure returns 0 with *output null.
size_t base64Decode(const unsigned char* input, size_t inputLength, unsigned char** output);

} // namespace wren
