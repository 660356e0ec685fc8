#pragma once

#include <cstddef>
#include <cstdint>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {

class TextureSurface;

// Decodes an image file into a surface's texels. A codec that does not recognise the
// data returns false and leaves the surface alone.
class ImageCodec : public virtual IBase {
public:
    ~ImageCodec() override = default;
    virtual bool decode(const uint8_t* data, size_t size, TextureSurface* out) = 0;

    // The process-wide registry, read by the texture worker: codecs register before
    // the first background load. The registry keeps a reference.
    static void registerCodec(ImageCodec* codec);
    // Null past the end.
    static ImageCodec* getCodec(size_t index);
};

}  // namespace kestrel
