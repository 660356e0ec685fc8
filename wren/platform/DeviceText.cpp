// Text rendered whole into a premultiplied RGBA bitmap, for system-font labels and
// text textures: the lines are laid out here, the glyphs come from the device's fonts.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "wren/base/StringUtils.h"
#include "wren/base/UnicodeConversion.h"
#include "wren/platform/Device.h"
#include "wren/platform/SystemFont.h"

namespace wren {

namespace {

// Bitmap sides are handed on as 16-bit values: a larger side cannot be described.
constexpr int kMaxSide = 32767;

unsigned int textBoxSide(float value) {
    if (!(value > 0.0f)) return 0;
    return value >= static_cast<float>(UINT_MAX) ? UINT_MAX : static_cast<unsigned int>(value);
}

// "fonts/Title.ttf" -> "Title".
std::string baseName(const std::string& fontName) {
    const size_t slash = fontName.find_last_of('/');
    std::string name = slash == std::string::npos ? fontName : fontName.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

std::u32string decode(const char* text) {
    const size_t length = std::strlen(text);
    std::u32string out(length, U'\0');
    const auto* source = reinterpret_cast<const uint8_t*>(text);
    char32_t* target = out.data();
    // Malformed sequences show as replacement characters rather than losing the text.
    convertUtf8ToUtf32(&source, source + length, &target, out.data() + out.size(), ConversionFlags::Lenient);
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

bool isSpace(char32_t c) { return c <= 0xFFFF && isUnicodeSpace(static_cast<char16_t>(c)); }
bool isCJK(char32_t c) { return c <= 0xFFFF && isCJKUnicode(static_cast<char16_t>(c)); }

float measure(SystemFont& font, const std::u32string& line) {
    float width = 0.0f;
    for (size_t i = 0; i < line.size(); ++i) {
        if (i > 0) width += font.kerning(line[i - 1], line[i]);
        width += font.advance(line[i]);
    }
    return width;
}

void trimTrailing(std::u32string& line) {
    while (!line.empty() && isSpace(line.back())) line.pop_back();
}

// Greedy word wrap of one paragraph: a line may break after white space and on either
// side of a CJK letter; a word wider than the line is broken between letters.
void wrapParagraph(SystemFont& font, const std::u32string& paragraph, float maxWidth,
                   std::vector<std::u32string>& lines) {
    std::u32string line;
    float lineWidth = 0.0f;
    size_t breakAt = 0;  // the line may be cut before this index; 0: nowhere yet
    for (char32_t c : paragraph) {
        // White space that a break left at the start of a line is dropped.
        if (line.empty() && isSpace(c) && !lines.empty()) continue;
        const float step = (line.empty() ? 0.0f : font.kerning(line.back(), c)) + font.advance(c);
        if (isCJK(c) && !line.empty()) breakAt = line.size();
        if (!isSpace(c) && !line.empty() && lineWidth + step > maxWidth) {
            std::u32string rest = breakAt > 0 ? line.substr(breakAt) : std::u32string();
            if (breakAt > 0) line.resize(breakAt);
            trimTrailing(line);
            lines.push_back(std::move(line));
            while (!rest.empty() && isSpace(rest.front())) rest.erase(rest.begin());
            line = std::move(rest);
            breakAt = 0;
            line += c;
            lineWidth = measure(font, line);
        } else {
            line += c;
            lineWidth += step;
        }
        if (isSpace(c) || isCJK(c)) breakAt = line.size();
    }
    lines.push_back(std::move(line));
}

std::vector<std::u32string> layLines(SystemFont& font, const std::u32string& text, unsigned int boxWidth) {
    std::vector<std::u32string> lines;
    const float maxWidth = boxWidth > 0 ? static_cast<float>(boxWidth) : static_cast<float>(INT_MAX);
    size_t start = 0;
    while (true) {
        const size_t end = text.find(U'\n', start);
        const std::u32string paragraph = text.substr(start, end == std::u32string::npos ? std::u32string::npos : end - start);
        std::vector<std::u32string> wrapped;
        wrapParagraph(font, paragraph, maxWidth, wrapped);
        lines.insert(lines.end(), wrapped.begin(), wrapped.end());
        if (end == std::u32string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Only whole lines fit a box, but at least one is shown.
size_t shownLines(size_t lines, unsigned int boxHeight, int lineHeight) {
    if (boxHeight == 0) return lines;
    const size_t fitting = std::max<size_t>(1, boxHeight / static_cast<unsigned int>(lineHeight));
    return std::min(lines, fitting);
}

int strokeOf(const FontDefinition& definition) {
    return definition.strokeEnabled ? static_cast<int>(std::ceil(std::max(definition.strokeSize, 0.0f))) : 0;
}

uint8_t premultiply(uint8_t channel, int alpha) { return static_cast<uint8_t>((channel * alpha + 127) / 255); }

// One colour premultiplied by every coverage value, as the four bytes of an RGBA pixel
// in memory order. Added pixel to pixel, no byte carries into the next while the two
// alphas add to at most 255.
struct PixelTable {
    uint32_t pixel[256];

    explicit PixelTable(const Color3B& color) {
        for (int alpha = 0; alpha < 256; ++alpha) {
            const uint8_t bytes[4] = {premultiply(color.r, alpha), premultiply(color.g, alpha),
                                      premultiply(color.b, alpha), static_cast<uint8_t>(alpha)};
            std::memcpy(&pixel[alpha], bytes, 4);
        }
    }
};

// Where getTextureDataForText puts `text`: the lines shown, each line's width, the
// bitmap's size and the first line's offset in it. False where nothing can be drawn (no
// font, an empty or oversized bitmap).
struct TextPlacement {
    std::shared_ptr<SystemFont> font;
    std::vector<std::u32string> lines;
    std::vector<float> lineWidths;
    int lineHeight = 1;
    double offsetY = 0;
    int stroke = 0;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
};

bool placeText(const char* text, const FontDefinition& definition, Device::TextAlign align, TextPlacement& out) {
    if (!text) return false;
    const unsigned int boxWidth = textBoxSide(definition.dimensions.width);
    const unsigned int boxHeight = textBoxSide(definition.dimensions.height);

    out.font = openSystemFont(baseName(definition.fontName), definition.fontSize);
    if (!out.font) return false;
    SystemFont& font = *out.font;

    out.lines = layLines(font, decode(text), boxWidth);
    out.lineHeight = std::max(font.lineHeight(), 1);
    out.lines.resize(shownLines(out.lines.size(), boxHeight, out.lineHeight));
    float widest = 0.0f;
    for (const std::u32string& line : out.lines) {
        out.lineWidths.push_back(measure(font, line));
        widest = std::max(widest, out.lineWidths.back());
    }
    const double textWidth = std::ceil(widest);
    const double textHeight = static_cast<double>(out.lines.size()) * out.lineHeight;

    const int vertical = (static_cast<int>(align) >> 4) & 0x0F;
    if (boxHeight > textHeight) {
        if (vertical == 3) out.offsetY = std::floor((boxHeight - textHeight) / 2);
        else if (vertical == 2) out.offsetY = boxHeight - textHeight;
    }
    out.stroke = strokeOf(definition);
    const double w = (boxWidth > 0 && boxWidth > textWidth ? boxWidth : textWidth) + 2.0 * out.stroke;
    const double h = (boxHeight > 0 && boxHeight > textHeight ? boxHeight : textHeight) + 2.0 * out.stroke;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    out.bitmapWidth = static_cast<int>(w);
    out.bitmapHeight = static_cast<int>(h);
    return true;
}

}  // namespace

bool Device::measureTextureForText(const char* text, const FontDefinition& definition, TextAlign align, int& width,
                                   int& height) {
    TextPlacement placement;
    if (!placeText(text, definition, align, placement)) return false;
    width = placement.bitmapWidth;
    height = placement.bitmapHeight;
    return true;
}

Data Device::getTextureDataForText(const char* text, const FontDefinition& definition, TextAlign align, int& width,
                                   int& height, bool& hasPremultipliedAlpha) {
    Data result;
    TextPlacement placement;
    if (!placeText(text, definition, align, placement)) return result;
    const std::vector<std::u32string>& lines = placement.lines;
    const std::vector<float>& lineWidths = placement.lineWidths;
    SystemFont* font = placement.font.get();
    const int horizontal = static_cast<int>(align) & 0x0F;
    const int stroke = placement.stroke;
    const int lineHeight = placement.lineHeight;
    const double offsetY = placement.offsetY;
    const int bitmapWidth = placement.bitmapWidth;
    const int bitmapHeight = placement.bitmapHeight;

    const size_t pixels = static_cast<size_t>(bitmapWidth) * static_cast<size_t>(bitmapHeight);
    std::vector<uint8_t> fill(pixels, 0);
    std::vector<uint8_t> outline(definition.strokeEnabled ? pixels : 0, 0);
    const float innerWidth = static_cast<float>(bitmapWidth - 2 * stroke);
    for (size_t i = 0; i < lines.size(); ++i) {
        float penX = static_cast<float>(stroke);
        if (horizontal == 3) penX += (innerWidth - lineWidths[i]) / 2;
        else if (horizontal == 2) penX += innerWidth - lineWidths[i];
        const int baseline = stroke + static_cast<int>(offsetY) + static_cast<int>(i) * lineHeight + font->ascender();
        const std::u32string& line = lines[i];
        for (size_t k = 0; k < line.size(); ++k) {
            if (k > 0) penX += font->kerning(line[k - 1], line[k]);
            if (definition.strokeEnabled && definition.strokeSize > 0.0f) {
                font->drawGlyph(line[k], penX, baseline, definition.strokeSize, outline.data(), bitmapWidth,
                                bitmapHeight);
            }
            font->drawGlyph(line[k], penX, baseline, 0.0f, fill.data(), bitmapWidth, bitmapHeight);
            penX += font->advance(line[k]);
        }
    }

    // The fill over the stroke, premultiplied: no channel ever exceeds its alpha.
    auto* rgba = static_cast<unsigned char*>(std::malloc(pixels * 4));
    if (!rgba) return result;
    // A text has one fill and one stroke colour: each coverage value's premultiplied pixel
    // is worked out once, not at every pixel of the box.
    const PixelTable fillPixels(definition.fontFillColor);
    if (outline.empty()) {
        for (size_t i = 0; i < pixels; ++i) std::memcpy(rgba + i * 4, &fillPixels.pixel[fill[i]], 4);
    } else {
        // The stroke shows only where the fill leaves room: a pixel's fill and stroke
        // alphas add to at most 255, and so does each channel, byte by byte.
        const PixelTable strokePixels(definition.strokeColor);
        for (size_t i = 0; i < pixels; ++i) {
            const int fillAlpha = fill[i];
            const int strokeAlpha = (outline[i] * (255 - fillAlpha) + 127) / 255;
            const uint32_t pixel = fillPixels.pixel[fillAlpha] + strokePixels.pixel[strokeAlpha];
            std::memcpy(rgba + i * 4, &pixel, 4);
        }
    }
    result.fastSet(rgba, static_cast<int64_t>(pixels * 4));
    width = bitmapWidth;
    height = bitmapHeight;
    hasPremultipliedAlpha = true;
    return result;
}

Device::TextLines Device::measureText(const char* text, const FontDefinition& definition) {
    TextLines out;
    if (!text) return out;
    std::shared_ptr<SystemFont> font = openSystemFont(baseName(definition.fontName), definition.fontSize);
    if (!font) return out;
    const std::vector<std::u32string> lines = layLines(*font, decode(text), textBoxSide(definition.dimensions.width));
    const int lineHeight = std::max(font->lineHeight(), 1);
    const size_t shown = shownLines(lines.size(), textBoxSide(definition.dimensions.height), lineHeight);
    float widest = 0.0f;
    for (size_t i = 0; i < shown; ++i) widest = std::max(widest, measure(*font, lines[i]));
    const int stroke = strokeOf(definition);
    out.lines = static_cast<int>(lines.size());
    out.shown = static_cast<int>(shown);
    out.size = Size(static_cast<float>(std::ceil(widest) + 2 * stroke),
                    static_cast<float>(static_cast<double>(shown) * lineHeight + 2 * stroke));
    return out;
}

}  // namespace wren
