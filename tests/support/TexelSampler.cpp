#include "tests/support/TexelSampler.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "wren/base/Director.h"
#include "wren/nodes/Sprite.h"
#include "wren/renderer/Texture2D.h"

namespace skyfort::test {

namespace {

// A texel at least this opaque counts as part of the picture's shape.
constexpr uint8_t kOpaque = 128;
// Below this it is ground the picture leaves clear.
constexpr uint8_t kClear = 32;

// Two colours this far apart in one channel (0..255) are told apart at a glance.
constexpr int kApart = 80;

}  // namespace

TexelSampler::~TexelSampler() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
}

const TexelSampler::Frame& TexelSampler::frameOf(const wren::Sprite* sprite) {
    static const Frame kNone;
    wren::Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture || texture->getName() == 0) return kNone;
    const float scale = wren::Director::getInstance()->getContentScaleFactor();
    const wren::Rect& rect = sprite->getTextureRect();
    const bool rotated = sprite->isTextureRectRotated();
    // In the texture a rotated frame lies on its side.
    int x = static_cast<int>(std::lround(rect.origin.x * scale));
    int y = static_cast<int>(std::lround(rect.origin.y * scale));
    int w = static_cast<int>(std::lround((rotated ? rect.size.height : rect.size.width) * scale));
    int h = static_cast<int>(std::lround((rotated ? rect.size.width : rect.size.height) * scale));
    x = std::clamp(x, 0, texture->getPixelsWide());
    y = std::clamp(y, 0, texture->getPixelsHigh());
    w = std::clamp(w, 0, texture->getPixelsWide() - x);
    h = std::clamp(h, 0, texture->getPixelsHigh() - y);
    const auto key = std::make_tuple(static_cast<unsigned>(texture->getName()), x, y, w, h);
    auto found = frames_.find(key);
    if (found != frames_.end()) return found->second;

    Frame& frame = frames_[key];
    frame.rotated = rotated;
    frame.premultiplied = texture->hasPremultipliedAlpha();
    if (w == 0 || h == 0) return frame;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (!framebuffer_) glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        // Row 0 of the texture is the first row of its image: the frame's top.
        frame.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, frame.rgba.data());
        frame.width = w;
        frame.height = h;
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return frame;
}

TexelSampler::Mean TexelSampler::mean(const wren::Sprite* sprite, const wren::Rect& part) {
    Mean out;
    const Frame& frame = frameOf(sprite);
    if (frame.rgba.empty()) return out;
    // The part of the frame, in texels from its top left; a rotated or flipped frame is
    // taken whole, which is near enough for the flat pictures under texts.
    int x0 = 0, y0 = 0, x1 = frame.width, y1 = frame.height;
    if (!frame.rotated && !sprite->isFlippedX() && !sprite->isFlippedY()) {
        x0 = static_cast<int>(std::floor(part.getMinX() * frame.width));
        x1 = static_cast<int>(std::ceil(part.getMaxX() * frame.width));
        y0 = static_cast<int>(std::floor((1.0f - part.getMaxY()) * frame.height));
        y1 = static_cast<int>(std::ceil((1.0f - part.getMinY()) * frame.height));
        x0 = std::clamp(x0, 0, frame.width - 1);
        y0 = std::clamp(y0, 0, frame.height - 1);
        x1 = std::clamp(x1, x0 + 1, frame.width);
        y1 = std::clamp(y1, y0 + 1, frame.height);
    }
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = &frame.rgba[(static_cast<size_t>(y) * frame.width + x) * 4];
            const double alpha = p[3] / 255.0;
            const double weight = frame.premultiplied ? 1.0 : alpha;
            r += p[0] / 255.0 * weight;
            g += p[1] / 255.0 * weight;
            b += p[2] / 255.0 * weight;
            a += alpha;
        }
    }
    const double count = double(x1 - x0) * double(y1 - y0);
    out.known = true;
    out.a = static_cast<float>(a / count);
    if (a > 0) {
        out.r = static_cast<float>(r / a);
        out.g = static_cast<float>(g / a);
        out.b = static_cast<float>(b / a);
    }
    return out;
}

bool TexelSampler::showsSymbol(const wren::Sprite* sprite) {
    const Frame& frame = frameOf(sprite);
    if (frame.rgba.empty()) return false;
    const size_t total = frame.rgba.size() / 4;
    // The most frequent colour of the opaque texels (four bits a channel), the ground.
    std::unordered_map<uint32_t, size_t> counts;
    size_t opaque = 0, clear = 0;
    for (size_t i = 0; i < total; ++i) {
        const uint8_t* p = &frame.rgba[i * 4];
        if (p[3] < kClear) ++clear;
        if (p[3] < kOpaque) continue;
        ++opaque;
        ++counts[(uint32_t(p[0] >> 4) << 8) | (uint32_t(p[1] >> 4) << 4) | uint32_t(p[2] >> 4)];
    }
    // An opaque shape standing on clear ground draws something by its outline.
    if (opaque * 20 >= total && clear * 20 >= total) return true;
    if (opaque == 0) return false;
    uint32_t ground = 0;
    size_t most = 0;
    for (const auto& [colour, n] : counts) {
        if (n > most || (n == most && colour < ground)) {
            most = n;
            ground = colour;
        }
    }
    const std::array<int, 3> base = {int((ground >> 8) & 15) * 16 + 8, int((ground >> 4) & 15) * 16 + 8,
                                     int(ground & 15) * 16 + 8};
    size_t apart = 0;
    for (size_t i = 0; i < total; ++i) {
        const uint8_t* p = &frame.rgba[i * 4];
        if (p[3] < kOpaque) continue;
        int distance = 0;
        for (int c = 0; c < 3; ++c) distance = std::max(distance, std::abs(int(p[c]) - base[c]));
        if (distance >= kApart) ++apart;
    }
    return apart >= 6 && apart * 100 >= opaque;
}

}  // namespace skyfort::test
