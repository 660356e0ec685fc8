#pragma once

#include "wren/base/Ref.h"
#include "wren/math/Geometry.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <string>

namespace wren {

class GLProgram;
class Image;
struct FontDefinition;

// One compressed or uncompressed level of a texture: its bytes and their count.
struct MipmapInfo {
    unsigned char* address = nullptr;
    int32_t len = 0;
};

// One GL 2D texture with its size, pixel format and premultiplied-alpha flag.
class Texture2D : public Ref {
public:
    enum class PixelFormat : int32_t {
        NONE = -1,
        AUTO = 0,
        BGRA8888 = 1,
        RGBA8888 = 2,
        RGB888 = 3,
        RGB565 = 4,
        A8 = 5,
        I8 = 6,
        AI88 = 7,
        RGBA4444 = 8,
        RGB5A1 = 9,
        PVRTC4 = 10,
        PVRTC4A = 11,
        PVRTC2 = 12,
        PVRTC2A = 13,
        // Compressed formats that images report only when the device can sample them;
        // they have no entry in the pixel-format table and cannot be uploaded.
        ETC = 14,
        S3TC_DXT1 = 15,
        S3TC_DXT3 = 16,
        S3TC_DXT5 = 17,
        ATC_RGB = 18,
        ATC_EXPLICIT_ALPHA = 19,
        ATC_INTERPOLATED_ALPHA = 20,
        // A packed texture record can also name the bare value 21, which has no name.
        DEFAULT = AUTO,
    };

    struct PixelFormatInfo {
        GLenum internalFormat;
        GLenum format;  // (GLenum)-1 for compressed data
        GLenum type;    // (GLenum)-1 for compressed data
        int bpp;
        bool compressed;
        bool alpha;
    };
    using PixelFormatInfoMap = std::map<PixelFormat, const PixelFormatInfo>;

    // The pixel-format table; look formats up: not every value has an entry.
    static const PixelFormatInfoMap& getPixelFormatInfoMap();
    // The table entry of `format`, or null when it has none.
    static const PixelFormatInfo* findPixelFormatInfo(PixelFormat format);

    // What images with alpha are converted to before upload.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    // Whether PVR version 2 images, which do not say, have premultiplied alpha.
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool getPVRImagesHavePremultipliedAlpha();

    Texture2D();
    ~Texture2D() override;

    // One level; `contentSize` is not used (the content size is the pixel size).
    bool initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                      int pixelsHigh, const Size& contentSize);
    // False, leaving the texture without a GL name, when the format cannot be uploaded,
    // a level holds fewer bytes than its size needs, or GL refuses a level.
    bool initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat,
                         int pixelsWide, int pixelsHigh);
    bool initWithImage(Image* image);
    // False when nothing was uploaded: no image, an oversize image, a format without a
    // table entry, or a failed upload.
    bool initWithImage(Image* image, PixelFormat format);

    // `text` rendered by the device in the definition's font, size, box, colours and
    // alignment (sizes are in points). False for an empty text, an alignment the device
    // has no code for, or text the device could not render.
    bool initWithString(const char* text, const FontDefinition& definition);
    // The content size initWithString would give this text, found without drawing it;
    // false where initWithString would fail for want of a picture.
    static bool contentSizeForString(const char* text, const FontDefinition& definition, Size& size);
    // The same drawn into this texture's texels, for a text that changes often (a
    // counter): no new texture. False, the texture as it was, unless this texture is one
    // initWithString made with the default filters and the new text's picture has its
    // size and format.
    bool updateWithString(const char* text, const FontDefinition& definition);

    // Replaces a rectangle of level 0; `data` holds width x height texels of this
    // texture's format.
    bool updateWithData(const void* data, int offsetX, int offsetY, int width, int height);

    void setAliasTexParameters();
    void setAntiAliasTexParameters();

    // Converts `dataLen` bytes of `originFormat` to `format`. Returns the format of the
    // result: `format` when the pair is converted (the output is a new malloc'd buffer
    // the caller frees), otherwise `originFormat` with `outData` = `data` unchanged.
    static PixelFormat convertDataToFormat(const unsigned char* data, int64_t dataLen,
                                           PixelFormat originFormat, PixelFormat format,
                                           unsigned char** outData, int64_t* outDataLen);

    // Per-source converters: `format` when converted, the source format otherwise.
    static PixelFormat convertI8ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                         unsigned char** outData, int64_t* outDataLen);
    static PixelFormat convertAI88ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                           unsigned char** outData, int64_t* outDataLen);
    static PixelFormat convertRGB888ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                             unsigned char** outData, int64_t* outDataLen);
    static PixelFormat convertRGBA8888ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                               unsigned char** outData, int64_t* outDataLen);

    virtual std::string getDescription() const;

    PixelFormat getPixelFormat() const { return pixelFormat_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    GLuint getName() const { return name_; }
    float getMaxS() const { return maxS_; }
    void setMaxS(float maxS) { maxS_ = maxS; }
    float getMaxT() const { return maxT_; }
    void setMaxT(float maxT) { maxT_ = maxT; }
    // In points: the pixel size divided by the content scale factor.
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return contentSize_; }
    bool hasPremultipliedAlpha() const { return hasPremultipliedAlpha_; }
    bool hasMipmaps() const { return hasMipmaps_; }
    bool isAntialiasEnabled() const { return antialiasEnabled_; }
    GLProgram* getGLProgram() const { return shaderProgram_; }
    void setGLProgram(GLProgram* program);

    // Bytes per row of `width` texels and the GL unpack alignment a single level of that
    // row size is uploaded with (8, 4, 2 or 1).
    static int unpackAlignmentForRow(int64_t rowBytes);

private:
    void deleteName();

    PixelFormat pixelFormat_ = PixelFormat::AUTO;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    GLuint name_ = 0;
    float maxS_ = 0.0f;
    float maxT_ = 0.0f;
    Size contentSize_;
    bool hasPremultipliedAlpha_ = false;
    bool hasMipmaps_ = false;
    GLProgram* shaderProgram_ = nullptr;
    bool antialiasEnabled_ = true;
};

}  // namespace wren
