#include "wren/platform/TGALib.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace wren {

namespace {

constexpr int64_t kHeaderSize = 18;
// No texture of the game comes near this; a header claiming more is damaged.
constexpr int64_t kMaxPixelBytes = int64_t(256) << 20;

uint16_t readLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Pixel data follow the header, the image ID field (its length in byte 0) and the
// colour map (present when byte 1 says so: entries x entry bits, rounded up to bytes).
int64_t pixelDataOffset(const uint8_t* header) {
    int64_t offset = kHeaderSize + header[0];
    if (header[1] != 0) {
        const int64_t entries = readLE16(header + 5);
        const int64_t entryBytes = (int64_t(header[7]) + 7) / 8;
        offset += entries * entryBytes;
    }
    return offset;
}

bool depthIsReadable(uint8_t type, uint8_t bitsPerPixel) {
    if (type == 3) return bitsPerPixel == 8;
    return bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32;
}

void decodeRunLength(const uint8_t* buffer, int64_t length, int64_t offset, uint8_t* pixels,
                     int64_t pixelCount, int bytesPerPixel) {
    int64_t written = 0;
    while (written < pixelCount) {
        if (offset >= length) return;
        const uint8_t header = buffer[offset++];
        const int64_t count = (header & 0x7F) + 1;
        const bool run = (header & 0x80) != 0;
        for (int64_t i = 0; i < count && written < pixelCount; ++i) {
            if (!run || i == 0) {
                if (offset + bytesPerPixel > length) return;
                std::memcpy(pixels + written * bytesPerPixel, buffer + offset, size_t(bytesPerPixel));
                offset += run ? 0 : bytesPerPixel;
            } else {
                std::memcpy(pixels + written * bytesPerPixel, pixels + (written - 1) * bytesPerPixel,
                            size_t(bytesPerPixel));
            }
            ++written;
        }
        if (run) offset += bytesPerPixel;
    }
}

bool flipRows(TGAInfo* info, int bytesPerPixel) {
    const size_t rowBytes = size_t(info->width) * size_t(bytesPerPixel);
    if (rowBytes == 0 || info->height < 2) {
        info->flipped = 0;
        return true;
    }
    auto* row = static_cast<uint8_t*>(std::malloc(rowBytes));
    if (!row) return false;
    for (int top = 0, bottom = info->height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = info->imageData + size_t(top) * rowBytes;
        uint8_t* b = info->imageData + size_t(bottom) * rowBytes;
        std::memcpy(row, a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row, rowBytes);
    }
    std::free(row);
    info->flipped = 0;
    return true;
}

}  // namespace

TGAInfo* tgaLoadBuffer(const uint8_t* buffer, int64_t length) {
    if (!buffer) return nullptr;
    auto* info = new (std::nothrow) TGAInfo;
    if (!info) return nullptr;

    if (length < kHeaderSize) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    info->type = buffer[2];
    info->width = readLE16(buffer + 12);
    info->height = readLE16(buffer + 14);
    info->pixelDepth = buffer[16];
    info->flipped = (buffer[17] & 0x20) ? 1 : 0;

    if (info->type == 1) {
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        info->status = TGA_ERROR_COMPRESSED_FILE;
        return info;
    }

    // Only depths the image decoder can hand on are read: others would be refused after
    // all their pixels had been allocated and decoded.
    if (!depthIsReadable(info->type, info->pixelDepth)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    const int bytesPerPixel = info->pixelDepth / 8;
    const int64_t pixelCount = int64_t(info->width) * info->height;
    const int64_t total = pixelCount * bytesPerPixel;
    if (total == 0 || total > kMaxPixelBytes) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    // Checked before allocating: the file cannot hold the pixels it announces. A
    // run-length packet of one header byte and one pixel stands for at most 128 pixels.
    const int64_t offset = pixelDataOffset(buffer);
    const int64_t available = offset < length ? length - offset : 0;
    const int64_t mostPixels = info->type == 10 ? (available + bytesPerPixel) / (1 + bytesPerPixel) * 128
                                                : available / bytesPerPixel;
    if (pixelCount > mostPixels) {
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }

    // Zero-filled, so that a run-length stream that ends early leaves black, not garbage.
    info->imageData = static_cast<uint8_t*>(std::calloc(size_t(total), 1));
    if (!info->imageData) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }

    if (info->type == 10) {
        decodeRunLength(buffer, length, offset, info->imageData, pixelCount, bytesPerPixel);
    } else {
        std::memcpy(info->imageData, buffer + offset, size_t(total));
    }

    if (bytesPerPixel >= 3) {
        for (int64_t i = 0; i < pixelCount; ++i) {
            uint8_t* p = info->imageData + i * bytesPerPixel;
            const uint8_t t = p[0];
            p[0] = p[2];
            p[2] = t;
        }
    }

    if (info->flipped && !flipRows(info, bytesPerPixel)) {
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    info->status = TGA_OK;
    return info;
}

void tgaDestroy(TGAInfo* info) {
    if (!info) return;
    std::free(info->imageData);
    delete info;
}

}  // namespace wren
