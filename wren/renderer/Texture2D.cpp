/*
 * Makes and refills OpenGL ES 2D textures from raw pixels, mipmap chains, decoded images and
 * rendered text, converting texels on the CPU where another format is wanted. The init methods all
 * end in initWithMipmaps, which checks the input, creates the GL name, uploads the levels and only
 * then records size and format. It also clears the premultiplied-alpha flag, so initWithImage and
 * initWithString set that flag after it returns. A table of pixel formats tells each step the GL
 * constants and the bits per texel. Uploads, updates and deletion need a current GL context.
 */
#include "wren/renderer/Texture2D.h"

#include "wren/base/Configuration.h"
#include "wren/base/Director.h"
#include "wren/platform/Device.h"
#include "wren/platform/Image.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLStateCache.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace wren {

namespace {

using PF = Texture2D::PixelFormat;
// Fills the format and type columns of compressed formats, whose upload call takes just the
// internal format.
constexpr GLenum kNone = static_cast<GLenum>(-1);
// A literal, so that the table does not depend on the extension header for this name.
constexpr GLenum kBGRA = 0x80E1;  // GL_BGRA_EXT

// Rows give the internal format, format and type for GL, then bits per texel and whether the data
// is compressed. OpenGL ES 2.0 wants the internal format equal to the format for uncompressed
// uploads, hence the doubled values. A format without a row cannot be uploaded:
// findPixelFormatInfo returns null for it.
const Texture2D::PixelFormatInfoMap& buildPixelFormatInfoMap() {
    static const Texture2D::PixelFormatInfoMap table = {
        {PF::BGRA8888, {kBGRA, kBGRA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGBA8888, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true}},
        {PF::RGB888, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false}},
        {PF::RGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false}},
        {PF::A8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::I8, {GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false}},
        {PF::AI88, {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true}},
        {PF::RGBA4444, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true}},
        {PF::RGB5A1, {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true}},
        {PF::PVRTC4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNone, kNone, 4, true, false}},
        {PF::PVRTC4A, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNone, kNone, 4, true, true}},
        {PF::PVRTC2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNone, kNone, 2, true, false}},
        {PF::PVRTC2A, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNone, kNone, 2, true, true}},
    };
    return table;
}

// Built by static initialisation, as the image decoder may consult it from a loader thread.
const Texture2D::PixelFormatInfoMap& g_pixelFormatInfoMap = buildPixelFormatInfoMap();

// AUTO leaves an image in its own format and rendered text in RGBA8888.
PF g_defaultAlphaPixelFormat = PF::AUTO;
// Consulted only for PVR images that do not say themselves whether their alpha is premultiplied.
bool g_pvrHaveAlphaPremultiplied = false;

// Luminance in integers, rounded: (299 R + 587 G + 114 B + 500) / 1000.
inline uint8_t luminance(uint32_t r, uint32_t g, uint32_t b) {
    // The weights add up to 1000, so white gives 255500 / 1000 = 255 and the result fits a byte.
    // Pure red gives 76745 / 1000 = 76.
    return static_cast<uint8_t>((299 * r + 587 * g + 114 * b + 500) / 1000);
}

// Keeps the top 5, 6 and 5 bits and drops the rest without rounding: (255, 128, 8) becomes 31, 32
// and 1, packed as 0xFC01.
inline uint16_t pack565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
// One hex digit per channel, red highest: (255, 128, 0, 64) becomes 0xF804.
inline uint16_t pack4444(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return static_cast<uint16_t>(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
}
// Alpha keeps a single bit, so 128 and above is opaque and 127 and below is transparent.
inline uint16_t pack5551(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
}

// Bytes per output texel of each target the converters produce; 0 for other targets.
int64_t targetBytes(PF format) {
    switch (format) {
        case PF::RGBA8888: return 4;
        case PF::RGB888: return 3;
        case PF::RGB565:
        case PF::AI88:
        case PF::RGBA4444:
        case PF::RGB5A1: return 2;
        case PF::A8:
        case PF::I8: return 1;
        // Zero makes convertEach refuse the target. This list and the one in writeTexel must name
        // the same formats: one added only here would give a buffer whose texels are not written.
        default: return 0;
    }
}

// Runs `convert(source texel, output texel)` over every whole source texel into a new
// buffer of `to`; false (nothing allocated) when the pair is not converted.
template <typename Fn>
bool convertEach(const unsigned char* data, int64_t dataLen, int64_t srcBytes, PF to,
                 unsigned char** outData, int64_t* outDataLen, Fn convert) {
    const int64_t dstBytes = targetBytes(to);
    if (dstBytes == 0 || !data || dataLen < 0) return false;
    // Rounds down, so a partial texel at the end is dropped: 10 bytes of RGB888 give 3 texels.
    const int64_t count = dataLen / srcBytes;
    const int64_t outLen = count * dstBytes;
    // Asks for at least one byte, because malloc(0) may return null and an empty source would then
    // look like a failed allocation. The caller owns the buffer and releases it with free.
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(std::max<int64_t>(outLen, 1))));
    if (!out) return false;
    for (int64_t i = 0; i < count; ++i) convert(data + i * srcBytes, out + i * dstBytes);
    *outData = out;
    *outDataLen = outLen;
    return true;
}

// Copies in the machine's byte order, which is how GL reads its packed 16-bit types, and makes no
// demand on the alignment of `p`.
inline void put16(unsigned char* p, uint16_t v) { std::memcpy(p, &v, 2); }

// One source texel expressed as R, G, B, A plus its intensity where the source has one,
// so that the four sources share the table of targets.
struct Texel {
    // Sources without an alpha channel put 255 in `a`.
    uint8_t r, g, b, a;
    // The grey byte itself for I8 and AI88, the luminance for RGB888 and RGBA8888. I8 and AI88
    // targets are written from it.
    uint8_t intensity;
};

// Writes exactly targetBytes(to) bytes, the distance convertEach moves on between texels.
bool writeTexel(PF to, const Texel& t, unsigned char* o) {
    switch (to) {
        case PF::RGBA8888: o[0] = t.r; o[1] = t.g; o[2] = t.b; o[3] = t.a; return true;
        case PF::RGB888: o[0] = t.r; o[1] = t.g; o[2] = t.b; return true;
        case PF::RGB565: put16(o, pack565(t.r, t.g, t.b)); return true;
        case PF::A8: o[0] = t.a; return true;
        case PF::I8: o[0] = t.intensity; return true;
        case PF::AI88: o[0] = t.intensity; o[1] = t.a; return true;
        case PF::RGBA4444: put16(o, pack4444(t.r, t.g, t.b, t.a)); return true;
        case PF::RGB5A1: put16(o, pack5551(t.r, t.g, t.b, t.a)); return true;
        default: return false;
    }
}

// Returns the format the output really has. When convertEach refuses, the output is the source
// buffer itself and the source format is returned, so callers must upload by the returned format
// and free the output only when its pointer differs from the source.
template <typename Read>
PF convertFrom(PF from, int64_t srcBytes, const unsigned char* data, int64_t dataLen, PF to,
               unsigned char** outData, int64_t* outDataLen, Read read) {
    if (!convertEach(data, dataLen, srcBytes, to, outData, outDataLen,
                     [&](const unsigned char* s, unsigned char* o) { writeTexel(to, read(s), o); })) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return from;
    }
    return to;
}

}  // namespace

const Texture2D::PixelFormatInfoMap& Texture2D::getPixelFormatInfoMap() { return g_pixelFormatInfoMap; }

// Null also for AUTO and NONE, which are requests rather than formats texels can have.
const Texture2D::PixelFormatInfo* Texture2D::findPixelFormatInfo(PixelFormat format) {
    const auto& table = getPixelFormatInfoMap();
    auto it = table.find(format);
    return it == table.end() ? nullptr : &it->second;
}

// Read when a texture is made from an image or text. Textures made earlier keep their format, and
// updateWithString may then refuse them because the newly rendered text comes in a different one.
void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) { g_defaultAlphaPixelFormat = format; }
Texture2D::PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return g_defaultAlphaPixelFormat; }
void Texture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    g_pvrHaveAlphaPremultiplied = haveAlphaPremultiplied;
}
bool Texture2D::getPVRImagesHavePremultipliedAlpha() { return g_pvrHaveAlphaPremultiplied; }

Texture2D::Texture2D() = default;

// Gives back the reference setGLProgram took, then the GL name.
Texture2D::~Texture2D() {
    safeRelease(shaderProgram_);
    deleteName();
}

// Zero means that there is no texture. Resetting the name makes a second call harmless, as when
// the destructor follows a failed init.
void Texture2D::deleteName() {
    if (name_ != 0) {
        GL::deleteTexture(name_);
        name_ = 0;
    }
}

// GL takes each row to start at a multiple of the unpack alignment. This picks the largest one
// that divides the row, so that tightly packed rows are read without gaps. Three RGB888 texels
// take 9 bytes and need 1; with 4, GL would step 12 bytes per row and skew the image.
int Texture2D::unpackAlignmentForRow(int64_t rowBytes) {
    if (rowBytes % 8 == 0) return 8;
    if (rowBytes % 4 == 0) return 4;
    if (rowBytes % 2 == 0) return 2;
    return 1;
}

// Wraps the data as a chain of one level. Null data is accepted and allocates storage with
// undefined texels, to be filled by updateWithData. The content size passed in has no effect: it
// is taken from the pixel size.
bool Texture2D::initWithData(const void* data, int64_t dataLen, PixelFormat pixelFormat, int pixelsWide,
                             int pixelsHigh, const Size& /*contentSize*/) {
    // The level's length is a 32-bit field, so a longer buffer is refused rather than cut short by
    // the cast below.
    if (dataLen < 0 || dataLen > INT32_MAX) return false;
    MipmapInfo mipmap;
    mipmap.address = static_cast<unsigned char*>(const_cast<void*>(data));
    mipmap.len = static_cast<int32_t>(dataLen);
    return initWithMipmaps(&mipmap, 1, pixelFormat, pixelsWide, pixelsHigh);
}

// Expects level 0 first, each further level half the size of the one before. The checks ahead of
// deleteName leave an existing texture as it was; once GL refuses a level, the object has no name,
// while its size and format fields still hold their former values.
bool Texture2D::initWithMipmaps(const MipmapInfo* mipmaps, int mipmapsNum, PixelFormat pixelFormat,
                                int pixelsWide, int pixelsHigh) {
    if (!mipmaps || mipmapsNum < 1 || pixelsWide <= 0 || pixelsHigh <= 0) return false;
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat);
    if (!info) return false;

    // Passes if the device supports one of these families; whether it takes this very format shows
    // in the error check after the upload.
    if (info->compressed) {
        auto* conf = Configuration::getInstance();
        if (!conf->supportsPVRTC() && !conf->supportsETC() && !conf->supportsS3TC() && !conf->supportsATITC()) {
            return false;
        }
    }

    // GL reads as many bytes as the level's size needs: a shorter level would be read
    // past its end, so it is refused before anything is created.
    if (!info->compressed) {
        int64_t w = pixelsWide, h = pixelsHigh;
        for (int i = 0; i < mipmapsNum; ++i) {
            // Counted in 64 bits, and for tightly packed rows: a 5 x 3 level of RGB565 needs 16 x
            // 5 / 8 x 3 = 30 bytes. A null address reads nothing and is let through. Compressed
            // levels are left out, as GL is given their length and checks it.
            const int64_t needed = int64_t(info->bpp) * w / 8 * h;
            if (mipmaps[i].address && mipmaps[i].len < needed) return false;
            // Each side halves, rounding down but not below 1: 5 x 3, then 2 x 1, then 1 x 1. The
            // upload loop must step the same way.
            w = std::max<int64_t>(1, w / 2);
            h = std::max<int64_t>(1, h / 2);
        }
    }

    // Row lengths differ between the levels of a chain, so a chain uses 1, which fits all of them.
    // A single level can take the larger value that fits its row.
    int alignment = 1;
    if (mipmapsNum == 1 && !info->compressed) {
        alignment = unpackAlignmentForRow(int64_t(info->bpp) * pixelsWide / 8);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);

    // Deleted only now that the input has passed the checks.
    deleteName();
    // Errors left by earlier calls must not be taken for ours.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &name_);
    GL::bindTexture2D(name_);

    const bool several = mipmapsNum > 1;
    // A mipmap filter on a texture with just one level leaves it incomplete, and it would sample
    // as black, so those filters are chosen only for a chain.
    const GLint minFilter = several ? (antialiasEnabled_ ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST)
                                    : (antialiasEnabled_ ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, antialiasEnabled_ ? GL_LINEAR : GL_NEAREST);
    // OpenGL ES 2.0 needs clamping for textures whose sides are not powers of two; with repeat
    // they would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    int width = pixelsWide, height = pixelsHigh;
    for (int i = 0; i < mipmapsNum; ++i) {
        if (info->compressed) {
            glCompressedTexImage2D(GL_TEXTURE_2D, i, info->internalFormat, width, height, 0, mipmaps[i].len,
                                   mipmaps[i].address);
        } else {
            glTexImage2D(GL_TEXTURE_2D, i, static_cast<GLint>(info->internalFormat), width, height, 0, info->format,
                         info->type, mipmaps[i].address);
        }
        // Checked level by level, so that the log names the one that failed.
        if (glGetError() != GL_NO_ERROR) {
            // A level the GL refused leaves an incomplete texture: report it, keep no name.
            log("Texture2D: GL refused level %d (%d x %d) of format %d", i, width, height,
                static_cast<int>(pixelFormat));
            deleteName();
            return false;
        }
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
    }

    contentSize_ = Size(static_cast<float>(pixelsWide), static_cast<float>(pixelsHigh));
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    pixelFormat_ = pixelFormat;
    maxS_ = 1.0f;
    maxT_ = 1.0f;
    // Callers that know better set this after the call; a value set before it would be lost here.
    hasPremultipliedAlpha_ = false;
    hasMipmaps_ = mipmapsNum > 1;
    setGLProgram(GLProgramCache::getInstance()->getGLProgram(GLProgramCache::SHADER_NAME_POSITION_TEXTURE));
    return true;
}

bool Texture2D::initWithImage(Image* image) { return initWithImage(image, getDefaultAlphaPixelFormat()); }

// `format` is a wish that holds only for uncompressed images of one level. Chains and compressed
// images go up in the format they have, since convertDataToFormat handles neither.
bool Texture2D::initWithImage(Image* image, PixelFormat format) {
    if (!image) return false;
    // Checked first, before time is spent on a conversion.
    const int maxTextureSize = Configuration::getInstance()->getMaxTextureSize();
    if (image->getWidth() > maxTextureSize || image->getHeight() > maxTextureSize) {
        log("Texture2D: image (%d x %d) is bigger than the supported %d x %d", image->getWidth(),
            image->getHeight(), maxTextureSize, maxTextureSize);
        return false;
    }

    const PixelFormat imageFormat = image->getRenderFormat();
    // With the image's own format as the target, convertDataToFormat hands the source back without
    // copying it.
    if (format == PixelFormat::AUTO || format == PixelFormat::NONE) format = imageFormat;

    if (image->getNumberOfMipmaps() > 1) {
        return initWithMipmaps(image->getMipmaps(), image->getNumberOfMipmaps(), imageFormat, image->getWidth(),
                               image->getHeight());
    }

    const PixelFormatInfo* info = findPixelFormatInfo(imageFormat);
    if (!info) return false;  // nothing can be uploaded from this format
    if (info->compressed) {
        return initWithData(image->getData(), image->getDataLen(), imageFormat, image->getWidth(),
                            image->getHeight(), Size(float(image->getWidth()), float(image->getHeight())));
    }

    unsigned char* converted = nullptr;
    int64_t convertedLen = 0;
    // The returned format, not the requested one, must go to the upload, as the pair may not be
    // convertible. A 64 x 64 RGBA8888 image turned into RGBA4444 shrinks from 16384 to 8192 bytes.
    const PixelFormat uploadFormat = convertDataToFormat(image->getData(), image->getDataLen(), imageFormat, format,
                                                         &converted, &convertedLen);
    const bool ok = initWithData(converted, convertedLen, uploadFormat, image->getWidth(), image->getHeight(),
                                 Size(float(image->getWidth()), float(image->getHeight())));
    // GL has copied the texels by now. A pointer equal to the image's data was not allocated here
    // and still belongs to the image.
    if (converted != image->getData()) std::free(converted);
    if (!ok) return false;

    // Has to follow initWithData, which resets the flag to false.
    if (image->isPremultipliedAlphaKnown()) {
        hasPremultipliedAlpha_ = image->hasPremultipliedAlpha();
    } else {
        hasPremultipliedAlpha_ = image->getFileType() == Image::Format::PVR ? g_pvrHaveAlphaPremultiplied : false;
    }
    return true;
}

namespace {

// `text` as the device renders it for a texture: RGBA8888 converted to the default
// alpha format where one is set. Null data when there is nothing to show or the device
// could not render it; otherwise `pixels` points at the texels (the data's, or a
// converted copy the caller frees when it differs from the data's bytes).
struct RenderedText {
    // Must live as long as `pixels`, which may point into it.
    Data data;
    unsigned char* pixels = nullptr;
    int64_t length = 0;
    Texture2D::PixelFormat format = Texture2D::PixelFormat::RGBA8888;
    int width = 0;
    int height = 0;
    bool premultiplied = false;

    RenderedText() = default;
    // A copy would free the same converted buffer a second time.
    RenderedText(const RenderedText&) = delete;
    RenderedText& operator=(const RenderedText&) = delete;
    ~RenderedText() {
        // Members are destroyed after this body, so the data's bytes can still be compared with
        // `pixels`.
        if (pixels && pixels != data.getBytes()) std::free(pixels);
    }
};

// What the device is asked to draw for `text`: the alignment and the definition in
// pixels. False for what is never drawn.
bool textRequest(const char* text, const FontDefinition& definition, FontDefinition& scaled, Device::TextAlign& align) {
    if (!text || !*text) return false;
    // The vertical part fills the high hex digit and the horizontal part the low one, so they
    // combine with a plain OR: centred both ways is 0x30 | 0x03 = 0x33.
    int vertical = 0;
    switch (definition.vertAlignment) {
    case TextVAlignment::TOP: vertical = 0x10; break;
    case TextVAlignment::CENTER: vertical = 0x30; break;
    case TextVAlignment::BOTTOM: vertical = 0x20; break;
    default: return false;
    }
    // Stands for the alignment that is neither LEFT nor CENTER.
    int horizontal = 0x02;
    if (definition.alignment == TextHAlignment::LEFT) horizontal = 0x01;
    else if (definition.alignment == TextHAlignment::CENTER) horizontal = 0x03;
    align = static_cast<Device::TextAlign>(vertical | horizontal);

    const float scale = Director::getInstance()->getContentScaleFactor();
    scaled = definition;
    // Cuts off the fraction: size 15 at a scale of 1.5 is 22.5 and becomes 22. Dimensions and
    // stroke keep theirs.
    scaled.fontSize = static_cast<int>(static_cast<float>(definition.fontSize) * scale);
    scaled.dimensions = Size(definition.dimensions.width * scale, definition.dimensions.height * scale);
    scaled.strokeSize = definition.strokeSize * scale;
    // The device is asked for text without a shadow, whatever the definition says.
    scaled.shadowEnabled = false;
    return true;
}

// `out` must be freshly made: its `pixels` are overwritten without freeing what they held.
bool renderText(const char* text, const FontDefinition& definition, Texture2D::PixelFormat defaultFormat,
                RenderedText& out) {
    FontDefinition scaled;
    Device::TextAlign align;
    if (!textRequest(text, definition, scaled, align)) return false;
    out.data = Device::getTextureDataForText(text, scaled, align, out.width, out.height, out.premultiplied);
    if (out.data.isNull()) return false;
    out.pixels = out.data.getBytes();
    out.length = out.data.getSize();
    // The device delivers RGBA8888, so that target and AUTO need no conversion. If the conversion
    // is refused, `pixels` points at the data again and the format stays RGBA8888, so the fields
    // still agree.
    if (defaultFormat != Texture2D::PixelFormat::AUTO && defaultFormat != Texture2D::PixelFormat::RGBA8888) {
        out.format = Texture2D::convertDataToFormat(out.data.getBytes(), out.data.getSize(),
                                                    Texture2D::PixelFormat::RGBA8888, defaultFormat, &out.pixels,
                                                    &out.length);
    }
    return true;
}

}  // namespace

bool Texture2D::initWithString(const char* text, const FontDefinition& definition) {
    RenderedText rendered;
    if (!renderText(text, definition, g_defaultAlphaPixelFormat, rendered)) return false;
    // Borrows the pixels; `rendered` keeps them until the function returns, after GL has copied
    // them.
    MipmapInfo level;
    level.address = rendered.pixels;
    level.len = static_cast<int32_t>(rendered.length);
    const bool uploaded = initWithMipmaps(&level, 1, rendered.format, rendered.width, rendered.height);
    // After the upload, since initWithMipmaps clears the flag.
    hasPremultipliedAlpha_ = rendered.premultiplied;
    return uploaded;
}

// Measures without rendering or touching GL. It shares textRequest with initWithString, so both
// ask the device about the same scaled text. On false, `size` is left alone.
bool Texture2D::contentSizeForString(const char* text, const FontDefinition& definition, Size& size) {
    FontDefinition scaled;
    Device::TextAlign align;
    int width = 0;
    int height = 0;
    if (!textRequest(text, definition, scaled, align) ||
        !Device::measureTextureForText(text, scaled, align, width, height)) {
        return false;
    }
    // As getContentSize has it for the texture initWithString makes.
    size = Size(static_cast<float>(width), static_cast<float>(height)) / Director::getInstance()->getContentScaleFactor();
    return true;
}

// Replaces the texels in place and spares a new GL texture. When it returns false, the texture
// still shows its old text, and the caller can turn to initWithString.
bool Texture2D::updateWithString(const char* text, const FontDefinition& definition) {
    // Only what initWithString would have made, but for its texels: one level, the
    // default filters, the same size and format.
    if (name_ == 0 || hasMipmaps_ || !antialiasEnabled_) return false;
    RenderedText rendered;
    if (!renderText(text, definition, g_defaultAlphaPixelFormat, rendered)) return false;
    // The size is known only after rendering, so this comparison cannot come earlier. A different
    // premultiplied flag also counts, because blending depends on it.
    if (rendered.width != pixelsWide_ || rendered.height != pixelsHigh_ || rendered.format != pixelFormat_ ||
        rendered.premultiplied != hasPremultipliedAlpha_) {
        return false;
    }
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat_);
    if (!info || info->compressed || rendered.length < int64_t(info->bpp) * pixelsWide_ / 8 * pixelsHigh_) return false;
    // updateWithData leaves the unpack alignment alone, and an earlier upload may have set
    // another: an A8 row of 101 bytes needs 1, not 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignmentForRow(int64_t(info->bpp) * pixelsWide_ / 8));
    return updateWithData(rendered.pixels, 0, 0, pixelsWide_, pixelsHigh_);
}

// Writes to level 0 only. The data must be in this texture's format, with rows laid out for the
// unpack alignment currently set, and the rectangle must lie inside the texture. True means that
// the call was made; GL errors are not looked at.
bool Texture2D::updateWithData(const void* data, int offsetX, int offsetY, int width, int height) {
    if (name_ == 0) return false;
    const PixelFormatInfo* info = findPixelFormatInfo(pixelFormat_);
    if (!info || info->compressed) return false;
    GL::bindTexture2D(name_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, offsetX, offsetY, width, height, info->format, info->type, data);
    return true;
}

void Texture2D::setAliasTexParameters() {
    if (!antialiasEnabled_) return;
    // Set before the name is tested, so that a texture not yet created picks its filters by it in
    // initWithMipmaps.
    antialiasEnabled_ = false;
    if (name_ == 0) return;
    GL::bindTexture2D(name_);
    // The minifying filter has to match the presence of further levels, as it does at creation.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, hasMipmaps_ ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Mirrors setAliasTexParameters. The early return saves a bind when nothing changes.
void Texture2D::setAntiAliasTexParameters() {
    if (antialiasEnabled_) return;
    antialiasEnabled_ = true;
    if (name_ == 0) return;
    GL::bindTexture2D(name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, hasMipmaps_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// Turns pixels into content units: 150 pixels at a scale factor of 1.5 are 100.
Size Texture2D::getContentSize() const {
    return contentSize_ / Director::getInstance()->getContentScaleFactor();
}

void Texture2D::setGLProgram(GLProgram* program) { assignRetained(shaderProgram_, program); }

std::string Texture2D::getDescription() const {
    return formatString("<Texture2D | Name = %u | Dimensions = %ld x %ld | Coordinates = (%.2f, %.2f)>", name_,
                        static_cast<long>(pixelsWide_), static_cast<long>(pixelsHigh_), maxS_, maxT_);
}

// Sets both outputs on each path. The result is either the source pointer itself or a new malloc
// buffer, and the caller tells them apart by comparing pointers.
Texture2D::PixelFormat Texture2D::convertDataToFormat(const unsigned char* data, int64_t dataLen,
                                                      PixelFormat originFormat, PixelFormat format,
                                                      unsigned char** outData, int64_t* outDataLen) {
    if (format == originFormat || format == PixelFormat::AUTO) {
        *outData = const_cast<unsigned char*>(data);
        *outDataLen = dataLen;
        return originFormat;
    }
    switch (originFormat) {
        case PixelFormat::I8: return convertI8ToFormat(data, dataLen, format, outData, outDataLen);
        case PixelFormat::AI88: return convertAI88ToFormat(data, dataLen, format, outData, outDataLen);
        case PixelFormat::RGB888: return convertRGB888ToFormat(data, dataLen, format, outData, outDataLen);
        case PixelFormat::RGBA8888: return convertRGBA8888ToFormat(data, dataLen, format, outData, outDataLen);
        // Packed 16-bit, A8, BGRA and compressed sources are not converted; they come back as they
        // are, under their own format.
        default:
            *outData = const_cast<unsigned char*>(data);
            *outDataLen = dataLen;
            return originFormat;
    }
}

Texture2D::PixelFormat Texture2D::convertI8ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                                    unsigned char** outData, int64_t* outDataLen) {
    // Intensity has no alpha to give an A8 texture, and I8 to I8 is no conversion.
    if (format == PF::A8 || format == PF::I8) format = PF::NONE;
    return convertFrom(PF::I8, 1, data, dataLen, format, outData, outDataLen, [](const unsigned char* s) {
        // Grey goes into all three colour channels, fully opaque.
        return Texel{s[0], s[0], s[0], 255, s[0]};
    });
}

Texture2D::PixelFormat Texture2D::convertAI88ToFormat(const unsigned char* data, int64_t dataLen, PixelFormat format,
                                                      unsigned char** outData, int64_t* outDataLen) {
    // NONE has no size in targetBytes, so the conversion is refused and the source comes back
    // uncopied.
    if (format == PF::AI88) format = PF::NONE;
    return convertFrom(PF::AI88, 2, data, dataLen, format, outData, outDataLen, [](const unsigned char* s) {
        // Intensity comes first in memory and alpha second. The pair (200, 128) becomes 0xCE73 in
        // RGB5A1: 25 for each colour, with the alpha bit set.
        return Texel{s[0], s[0], s[0], s[1], s[0]};
    });
}

Texture2D::PixelFormat Texture2D::convertRGB888ToFormat(const unsigned char* data, int64_t dataLen,
                                                        PixelFormat format, unsigned char** outData,
                                                        int64_t* outDataLen) {
    // A source without alpha has nothing to offer an A8 texture, so that target is refused like
    // the same-format one.
    if (format == PF::A8 || format == PF::RGB888) format = PF::NONE;
    return convertFrom(PF::RGB888, 3, data, dataLen, format, outData, outDataLen, [](const unsigned char* s) {
        return Texel{s[0], s[1], s[2], 255, luminance(s[0], s[1], s[2])};
    });
}

Texture2D::PixelFormat Texture2D::convertRGBA8888ToFormat(const unsigned char* data, int64_t dataLen,
                                                          PixelFormat format, unsigned char** outData,
                                                          int64_t* outDataLen) {
    if (format == PF::RGBA8888) format = PF::NONE;
    return convertFrom(PF::RGBA8888, 4, data, dataLen, format, outData, outDataLen, [](const unsigned char* s) {
        // The luminance ignores alpha, so a transparent texel keeps its brightness in I8. An A8
        // target takes just s[3], which is how rendered text shrinks to a quarter of its bytes.
        return Texel{s[0], s[1], s[2], s[3], luminance(s[0], s[1], s[2])};
    });
}

}  // namespace wren
