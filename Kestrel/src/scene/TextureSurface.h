#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Kestrel/src/scene/ITextureSurface.h"
#include "wren/platform/PackedFormats.h"

namespace kestrel {

class XFile;

// A texture read from a texture file (the layer's raw format, or an image a
// registered codec decodes), or wrapping an engine texture.
class TextureSurface : public ITextureSurface {
public:
    // The name an engine-texture wrapper carries.
    static constexpr const char* kEngineName = "WREN";

    // A surface for a file; nothing is read yet.
    explicit TextureSurface(const std::string& name);
    // A surface to wrap an engine texture (`attachTexture`).
    TextureSurface();
    ~TextureSurface() override;

    // False (logged) when the file is missing, empty, refused or undecodable; the
    // surface then has no GL texture.
    bool load() override;
    void unload() override;
    bool reload() override { return load(); }
    uint32_t getTextureId() const override { return texId_; }
    // Reads and decodes the file into texels; any thread.
    bool loadData() override;
    // Creates the GL texture from the texels and frees them; main thread.
    bool upload() override;
    uint32_t getWidth() const override { return header_.width; }
    uint32_t getHeight() const override { return header_.height; }
    void attachTexture(wren::Texture2D* texture) override;
    void setWrap(uint32_t s, uint32_t t) override;
    void getWrap(uint32_t* s, uint32_t* t) const override;
    bool isDoubleHeight() const override { return isDoubleHeightFormat(header_.format); }
    bool isOpaque() const override { return opaque_; }

    // Reads an opened file: the raw format when the header's magic says so, else the
    // whole file offered to the codecs.
    bool loadData(XFile& file);
    // Takes the header and the texels (from the layer's allocator; owned from now on).
    void setImageData(const wren::TextureFileHeader& header, uint8_t* texels);

    const wren::TextureFileHeader& header() const { return header_; }
    bool hasTexels() const { return data_ != nullptr; }
    const uint8_t* texels() const { return data_; }

    // The GL call that uploads texels of a header: the compressed or the plain one,
    // with its formats and size.
    struct UploadPlan {
        bool compressed = false;
        uint32_t internalFormat = 0;
        uint32_t format = 0;
        uint32_t type = 0;
        int32_t width = 0;
        int32_t height = 0;
        int32_t imageSize = 0;
    };
    static UploadPlan uploadPlan(const wren::TextureFileHeader& header);

    static bool isDoubleHeightFormat(uint32_t format) {
        return format == TEX_COMPRESSED_4_DOUBLE || format == TEX_PVRTC_RGB_4BPP_DOUBLE;
    }
    // Whether every texel of an uncompressed image is fully opaque (false for data
    // shorter than its header says).
    static bool opaqueTexels(const wren::TextureFileHeader& header, const uint8_t* texels);
    // Whether a raw file's header agrees with itself and with the bytes that follow
    // it: the texel count must fit the format for the uncompressed codes, and the
    // data size must be exactly what the file holds. `why` names the disagreement.
    static bool validRawHeader(const wren::TextureFileHeader& header, uint64_t bytesAfterHeader,
                               const char** why);

private:
    void freeTexels();

    uint32_t texId_ = 0;
    wren::TextureFileHeader header_;
    uint8_t* data_ = nullptr;
    // Of the uploaded image; of the texels waiting for their upload.
    bool opaque_ = false;
    bool texelsOpaque_ = false;
    uint32_t wrapS_ = 0;
    uint32_t wrapT_ = 0;
};

}  // namespace kestrel
