/*
 * Turns a texture file into a GL texture in two steps that may run on different threads. The first
 * reads the file, as raw texels when its header carries the magic and through the codecs
 * otherwise, and leaves header and texels in the surface without touching the GL. The second
 * creates the GL texture from them and frees them. The header's format also records ownership:
 * under TEX_ENGINE the texture name is borrowed from the engine, and unloading leaves it alone.
 */
#include "Kestrel/src/scene/TextureSurface.h"

#include <GLES2/gl2.h>

#include "Kestrel/src/common/Allocator.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/os/FileSystem.h"
#include "Kestrel/src/scene/ImageCodec.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Texture2D.h"

namespace kestrel {

ITextureSurface::~ITextureSurface() { forgetScriptOwnership(this); }

namespace {

// The compressed kinds. 3 to 6 have no GL format on this platform: the GL refuses
// format 0 and the texture name stays without image.
GLenum compressedFormat(uint32_t format) {
    switch (format) {
    case TEX_PVRTC_RGB_4BPP:
    case TEX_PVRTC_RGB_4BPP_DOUBLE: return 0x8C00;  // GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
    case TEX_PVRTC_RGBA_4BPP: return 0x8C02;        // GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG
    case TEX_PVRTC_RGB_2BPP: return 0x8C01;         // GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG
    case TEX_PVRTC_RGBA_2BPP: return 0x8C03;        // GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
    default: return 0;
    }
}

bool isCompressed(uint32_t format) { return format >= TEX_COMPRESSED_3 && format <= TEX_PVRTC_RGBA_2BPP; }

// Bytes per pixel of the uncompressed codes; 0 for the others.
uint64_t bytesPerPixel(uint32_t format) {
    switch (format) {
    case TEX_RGBA8888: return 4;
    case TEX_RGBA4444: return 2;
    case TEX_RGB888: return 3;
    default: return 0;
    }
}

// Modes 1 to 3 all clamp; 0, the start value of a file's surface, and anything above 3 repeat.
GLenum wrapMode(uint32_t mode) { return mode >= 1 && mode <= 3 ? GL_CLAMP_TO_EDGE : GL_REPEAT; }

}  // namespace

TextureSurface::TextureSurface(const std::string& name) : ITextureSurface(name) {}

TextureSurface::TextureSurface() : ITextureSurface(kEngineName), wrapS_(1), wrapT_(1) {}

TextureSurface::~TextureSurface() {
    unload();
    freeTexels();
}

void TextureSurface::freeTexels() {
    freeMemory(data_);
    data_ = nullptr;
}

void TextureSurface::setImageData(const wren::TextureFileHeader& header, uint8_t* texels) {
    freeTexels();
    header_ = header;
    data_ = texels;
    // Read here, where an asynchronous load reads its file, not at the upload on the
    // main thread.
    texelsOpaque_ = opaqueTexels(header_, data_);
}

// A failed read ends here, before upload() drops the old texture, so a failed reload keeps the GL
// texture it had.
bool TextureSurface::load() { return loadData() && upload(); }

void TextureSurface::unload() {
    // A borrowed name stays in texId_ because the engine owns that texture; for the surface's own
    // texture, zeroing the name below makes a second call do nothing.
    if (texId_ == 0 || header_.format == TEX_ENGINE) return;
    Logger::instance()->info("texture", "unload : %u", texId_);
    wren::GL::deleteTexture(texId_);
    texId_ = 0;
}

bool TextureSurface::validRawHeader(const wren::TextureFileHeader& header, uint64_t bytesAfterHeader,
                                    const char** why) {
    const char* unused = nullptr;
    const char*& reason = why ? *why : unused;
    if (header.dataSize != bytesAfterHeader) {
        reason = "its data size is not what the file holds";
        return false;
    }
    if (header.format == TEX_ENGINE) {
        reason = "format 12 names an engine texture, not a file";
        return false;
    }
    const uint64_t pixelBytes = bytesPerPixel(header.format);
    // Widened to 64 bits first, as 65535 * 65535 * 4 overflows 32. A 64 x 32 TEX_RGBA4444 image
    // must have 64 * 32 * 2 = 4096 bytes; codes without a pixel size, the compressed ones among
    // them, skip this test.
    if (pixelBytes != 0 && uint64_t(header.width) * header.height * pixelBytes != header.dataSize) {
        reason = "its data size does not fit its format and size";
        return false;
    }
    return true;
}

bool TextureSurface::opaqueTexels(const wren::TextureFileHeader& header, const uint8_t* texels) {
    if (!texels) return false;
    const size_t count = size_t(header.width) * header.height;
    const uint64_t pixelBytes = bytesPerPixel(header.format);
    if (pixelBytes == 0 || count * pixelBytes > header.dataSize) return false;
    switch (header.format) {
    case TEX_RGB888: return true;
    case TEX_RGBA8888:
        for (size_t i = 0; i < count; ++i) {
            if (texels[i * 4 + 3] != 0xFF) return false;
        }
        return true;
    case TEX_RGBA4444:
        // Two bytes a texel in the machine's order; alpha is the low nibble.
        for (size_t i = 0; i < count; ++i) {
            uint16_t texel = 0;
            // Copied because a byte pointer promises no 16-bit alignment. 0x123F counts as opaque,
            // 0x123E does not.
            std::memcpy(&texel, texels + i * 2, 2);
            if ((texel & 0xF) != 0xF) return false;
        }
        return true;
    default: return false;
    }
}

bool TextureSurface::loadData() {
    // Texture names come from node, effect and library files and from scripts.
    bool refused = false;
    ref_ptr<XFile> file = FileSystem::instance()->openDataFile(name_.str(), "texture", &refused);
    if (refused) return false;
    if (!file || file->length() == 0) {
        Logger::instance()->error("kestrel", "texture file missing or empty: %s", name_.c_str());
        return false;
    }
    return loadData(*file);
}

bool TextureSurface::loadData(XFile& file) {
    const size_t length = file.length();
    uint8_t headerBytes[wren::TextureFileHeader::kSize];
    wren::TextureFileHeader header;
    // A file too short for a header, or without the magic, goes on to the codecs; once the magic
    // matches, a bad header or a short read is final. The length test also keeps the subtraction
    // below from wrapping.
    if (length >= sizeof headerBytes && file.read(headerBytes, sizeof headerBytes, 1) == sizeof headerBytes &&
        wren::readTextureFileHeader(headerBytes, sizeof headerBytes, header) &&
        header.magic == wren::TextureFileHeader::kMagic) {
        const char* why = nullptr;
        if (!validRawHeader(header, length - sizeof headerBytes, &why)) {
            Logger::instance()->error("kestrel", "texture file %s refused: %s", name_.c_str(), why);
            return false;
        }
        auto* texels = static_cast<uint8_t*>(allocMemory(size_t(header.dataSize) + 1));
        if (!texels || file.read(texels, header.dataSize, 1) != header.dataSize) {
            freeMemory(texels);
            Logger::instance()->error("kestrel", "texture file %s could not be read", name_.c_str());
            return false;
        }
        setImageData(header, texels);
        return true;
    }

    if (!file.seek(0, SEEK_SET)) return false;
    auto* bytes = static_cast<uint8_t*>(allocMemory(length + 1));
    if (!bytes) return false;
    const size_t got = file.read(bytes, length, 1);
    bool decoded = false;
    // Codecs are tried in registry order until one succeeds; a null one marks the end. They get
    // the count really read, not the file length. The buffer is freed right after, so a codec must
    // not leave the surface pointing into it.
    for (size_t i = 0; !decoded; ++i) {
        ImageCodec* codec = ImageCodec::getCodec(i);
        if (!codec) break;
        decoded = codec->decode(bytes, got, this);
    }
    freeMemory(bytes);
    if (!decoded) Logger::instance()->error("kestrel", "texture file %s could not be decoded", name_.c_str());
    return decoded;
}

TextureSurface::UploadPlan TextureSurface::uploadPlan(const wren::TextureFileHeader& header) {
    UploadPlan plan;
    plan.width = header.width;
    plan.height = header.height;
    if (isCompressed(header.format)) {
        plan.compressed = true;
        plan.internalFormat = compressedFormat(header.format);
        // The header holds half the height the GL gets: 256 x 256 uploads as 256 x 512, while
        // getHeight() still answers 256.
        if (isDoubleHeightFormat(header.format)) plan.height *= 2;
        plan.imageSize = static_cast<int32_t>(header.dataSize);
        return plan;
    }
    switch (header.format) {
    case TEX_RGBA8888: plan.format = GL_RGBA; plan.type = GL_UNSIGNED_BYTE; break;
    case TEX_RGBA4444: plan.format = GL_RGBA; plan.type = GL_UNSIGNED_SHORT_4_4_4_4; break;
    case TEX_RGB888: plan.format = GL_RGB; plan.type = GL_UNSIGNED_BYTE; break;
    default: break;  // refused by the GL: the name stays without image
    }
    plan.internalFormat = plan.format;
    return plan;
}

bool TextureSurface::upload() {
    // Without texels, because nothing was decoded or an earlier upload consumed them, the present
    // GL texture is kept.
    if (!data_) return false;
    // A reload makes a new texture: the old one must not leak.
    unload();
    GLuint name = 0;
    glGenTextures(1, &name);
    texId_ = name;
    wren::GL::bindTexture2D(texId_);
    // The GL's default minifying filter needs mipmaps; with only level 0 uploaded, the texture
    // would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are tightly packed whatever their width (an RGB row need not fill a word).
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const UploadPlan plan = uploadPlan(header_);
    // Set together with the image, so isOpaque() keeps describing the texture in use while a
    // reload's new texels wait.
    opaque_ = !plan.compressed && texelsOpaque_;
    if (plan.compressed) {
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, plan.internalFormat, plan.width, plan.height, 0, plan.imageSize,
                               data_);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(plan.internalFormat), plan.width, plan.height, 0,
                     plan.format, plan.type, data_);
    }
    Logger::instance()->info("kestrel", "load texture file: %s, <TexId: %u>, <%d, %d>", name_.c_str(), texId_,
                             int(header_.width), int(header_.height));
    freeTexels();
    return true;
}

void TextureSurface::attachTexture(wren::Texture2D* texture) {
    if (!texture) return;
    // Must come before the format changes: once it is TEX_ENGINE, unload() would skip deleting the
    // surface's own texture.
    unload();
    opaque_ = false;
    header_.format = TEX_ENGINE;
    // Only the name is copied and nothing is retained here, so the engine texture has to outlive
    // its use through this surface.
    texId_ = texture->getName();
    header_.width = static_cast<uint16_t>(texture->getPixelsWide());
    header_.height = static_cast<uint16_t>(texture->getPixelsHigh());
}

void TextureSurface::setWrap(uint32_t s, uint32_t t) {
    wrapS_ = s;
    wrapT_ = t;
    // Acts on whatever texture is bound, so the caller binds this surface's texture first.
    // setWrap(2, 0) clamps along S and repeats along T, and getWrap() gives back 2 and 0.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(wrapMode(s)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(wrapMode(t)));
}

void TextureSurface::getWrap(uint32_t* s, uint32_t* t) const {
    if (s) *s = wrapS_;
    if (t) *t = wrapT_;
}

}  // namespace kestrel
