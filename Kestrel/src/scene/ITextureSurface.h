#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"

namespace wren {
class Texture2D;
}

namespace kestrel {

// Format codes of the texture file and of decoded images.
enum TextureFormat : uint32_t {
    TEX_RGBA8888 = 0,
    TEX_RGBA4444 = 1,
    TEX_RGB888 = 2,
    TEX_COMPRESSED_3 = 3,
    TEX_COMPRESSED_4_DOUBLE = 4,
    TEX_COMPRESSED_5 = 5,
    TEX_COMPRESSED_6 = 6,
    TEX_PVRTC_RGB_4BPP = 7,
    TEX_PVRTC_RGB_4BPP_DOUBLE = 8,
    TEX_PVRTC_RGBA_4BPP = 9,
    TEX_PVRTC_RGB_2BPP = 10,
    TEX_PVRTC_RGBA_2BPP = 11,
    TEX_ENGINE = 12,
};

// The layer's handle of one GL texture: read from a texture file, or wrapping a
// texture the engine owns. Reading may run on the texture worker; everything that
// touches GL runs on the main thread.
class ITextureSurface : public virtual IBase {
public:
    explicit ITextureSurface(const std::string& name) : name_(name) {}
    // The scripts' values of the texture are forgotten: the manager let it go.
    ~ITextureSurface() override;

    // `loadData`, then `upload` when the data was read.
    virtual bool load() = 0;
    virtual void unload() = 0;
    virtual bool reload() = 0;
    // 0 while there is none.
    virtual uint32_t getTextureId() const = 0;
    virtual bool loadData() = 0;
    virtual bool upload() = 0;
    virtual uint32_t getWidth() const = 0;
    virtual uint32_t getHeight() const = 0;
    virtual void attachTexture(wren::Texture2D* texture) = 0;
    virtual void setWrap(uint32_t s, uint32_t t) = 0;
    virtual void getWrap(uint32_t* s, uint32_t* t) const = 0;
    // The texture keeps an alpha image below its colour image.
    virtual bool isDoubleHeight() const = 0;
    // Every texel of the uploaded image is fully opaque: drawn at full opacity it covers
    // what lies beneath, and needs no blending.
    virtual bool isOpaque() const { return false; }

    const HashString& getName() const { return name_; }

protected:
    HashString name_;
};

}  // namespace kestrel
