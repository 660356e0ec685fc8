#pragma once

#include "wren/base/Data.h"
#include "wren/base/Ref.h"
#include "wren/renderer/Texture2D.h"

#include <cstdint>
#include <string>

namespace wren {

struct TGAInfo;

// Turns the bytes of an image file into pixels a texture can upload: one uncompressed
// buffer with a pixel format, or compressed mipmap levels the GPU samples directly.
// PNG, PVR (versions 2 and 3), PKM (ETC1), DDS (S3TC), KTX (ATC) and TGA, plain or inside
// a gzip or WRZ container, and the engine layer's packed texture records.
class Image : public Ref {
public:
    static constexpr int MIPMAP_MAX = 16;

    enum class Format : int32_t {
        JPG = 0,
        PNG = 1,
        TIFF = 2,
        WEBP = 3,
        PVR = 4,
        ETC = 5,
        S3TC = 6,
        ATITC = 7,
        TGA = 8,
        UNKNOWN = 10,
    };

    Image();
    ~Image() override;

    // Reads the whole file and decodes it; false when the file is empty or unreadable.
    bool initWithImageFile(const std::string& path);
    // The same; the texture cache's loading thread calls this form.
    bool initWithImageFileThreadSafe(const std::string& path);
    // Decodes an image held in memory; the bytes stay the caller's.
    bool initWithImageData(const unsigned char* data, int64_t dataLen);
    // Takes width x height x 4 bytes of RGBA8888; `dataLen` and `bitsPerComponent` are
    // not used. False for an empty size.
    bool initWithRawData(const unsigned char* data, int64_t dataLen, int width, int height, int bitsPerComponent,
                         bool preMulti = false);

    // The alpha flag of the render format's table entry (false without one).
    bool hasAlpha() const;

    unsigned char* getData() const { return data_; }
    int64_t getDataLen() const { return dataLen_; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    Format getFileType() const { return fileType_; }
    Texture2D::PixelFormat getRenderFormat() const { return renderFormat_; }
    bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }
    bool isPremultipliedAlphaKnown() const { return premultipliedAlphaKnown_; }
    int getNumberOfMipmaps() const { return numberOfMipmaps_; }
    MipmapInfo* getMipmaps() { return mipmaps_; }
    const MipmapInfo* getMipmaps() const { return mipmaps_; }
    const std::string& getFilePath() const { return filePath_; }

    // The format recognised from the first bytes (no container unwrapping).
    static Format detectFormat(const unsigned char* data, int64_t dataLen);

private:
    // Whole-file read used by the two file initialisers.
    static Data readFileData(const std::string& path);

    bool initWithPackedTexture(const unsigned char* data, int64_t dataLen);
    bool initWithPngData(const unsigned char* data, int64_t dataLen);
    bool initWithPVRData(const unsigned char* data, int64_t dataLen);
    bool initWithPVRv2Data(const unsigned char* data, int64_t dataLen);
    bool initWithPVRv3Data(const unsigned char* data, int64_t dataLen);
    bool initWithETCData(const unsigned char* data, int64_t dataLen);
    bool initWithS3TCData(const unsigned char* data, int64_t dataLen);
    bool initWithATITCData(const unsigned char* data, int64_t dataLen);
    bool initWithTGAData(TGAInfo* tgaData);
    void premultiplyAlpha();
    void discardData();
    // Takes `bytes` (from malloc, `length` long) as the data of a width x height image in
    // `format`, its mipmaps being the `count` levels at their offsets in it. Defined and used
    // only in Image.cpp, whose level records have an `offset` and a `size`.
    template <typename Level>
    void adoptLevels(unsigned char* bytes, int64_t length, Texture2D::PixelFormat format, int64_t width,
                     int64_t height, const Level* levels, int count);

    unsigned char* data_ = nullptr;
    int64_t dataLen_ = 0;
    int width_ = 0;
    int height_ = 0;
    Format fileType_ = Format::UNKNOWN;
    Texture2D::PixelFormat renderFormat_ = Texture2D::PixelFormat::NONE;
    bool premultipliedAlpha_ = false;
    MipmapInfo mipmaps_[MIPMAP_MAX];
    int numberOfMipmaps_ = 0;
    bool premultipliedAlphaKnown_ = true;
    std::string filePath_;
};

}  // namespace wren
