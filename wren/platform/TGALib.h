#pragma once

#include <cstdint>

namespace wren {

enum {
    TGA_OK = 0,
    TGA_ERROR_READING_FILE = 2,
    TGA_ERROR_INDEXED_COLOR = 3,
    TGA_ERROR_MEMORY = 4,
    TGA_ERROR_COMPRESSED_FILE = 5,
};

// What the TGA reader hands to the image decoder.
struct TGAInfo {
    int32_t status = TGA_OK;
    uint8_t type = 0;
    uint8_t pixelDepth = 0;   // bits per pixel
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t* imageData = nullptr;  // malloc; the image decoder takes it over on success
    int32_t flipped = 0;
};

// Reads a TGA held in memory: true colour (2), grey (3) and run-length true colour (10).
// Returns a new record (free it with `tgaDestroy`) whose status tells the outcome, or
// null when no bytes were given.
TGAInfo* tgaLoadBuffer(const uint8_t* buffer, int64_t length);

// Frees the record and whatever pixel buffer it still holds.
void tgaDestroy(TGAInfo* info);

}  // namespace wren
