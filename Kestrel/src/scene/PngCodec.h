#pragma once

#include "Kestrel/src/scene/ImageCodec.h"

namespace kestrel {

// PNG through libpng, into RGBA (premultiplied alpha, format 0) or RGB (format 2).
class PngCodec : public ImageCodec {
public:
    // Images wider or higher than this are refused: no device this runs on draws a
    // larger texture, and a few hundred bytes of PNG must not ask for gigabytes.
    static constexpr uint32_t kMaxSide = 4096;

    // Registers itself in the codec registry, which keeps it: make it with new.
    PngCodec();
    ~PngCodec() override = default;

    bool decode(const uint8_t* data, size_t size, TextureSurface* out) override;
};

}  // namespace kestrel
