// The device's fonts on Linux: font files found by name in the program's data and the
// system's font folders, drawn with FreeType; DejaVu Sans by default, with a CJK font
// for the letters it lacks.
#include "wren/platform/linux/SystemFontLinux.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SIZES_H
#include FT_STROKER_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "wren/platform/FileUtils.h"
#include "wren/platform/SystemFont.h"
#include "wren/platform/linux/FileUtilsLinux.h"

namespace wren {

namespace platform {

namespace {

constexpr const char* kDefaultFont = "DejaVuSans";
constexpr const char* kFallbackFont = "wqy-microhei";
// How much of a folder tree is looked through for font files.
constexpr int kMaxDepth = 6;
constexpr int kMaxEntries = 20000;

std::vector<std::string> g_systemFolders;
std::map<std::string, std::map<std::string, std::string>> g_fontFilesByFolder;
// Names already looked up, and the folders they were looked up in: every label asks
// for its font each time it draws a text, and the folders' listings are kept anyway,
// so the answer only changes with the folders.
std::vector<std::string> g_foundInFolders;
std::unordered_map<std::string, std::string> g_foundFontFiles;

const std::vector<std::string>& systemFolders() {
    static const std::vector<std::string> kDefault{"/usr/share/fonts", "/usr/local/share/fonts"};
    return g_systemFolders.empty() ? kDefault : g_systemFolders;
}

bool isFontFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

// Base name -> path of the font files under `folder`; where two share a name, the
// first in path order, so that the choice does not depend on the directory order.
const std::map<std::string, std::string>& fontFilesIn(const std::string& folder) {
    auto found = g_fontFilesByFolder.find(folder);
    if (found != g_fontFilesByFolder.end()) return found->second;
    std::map<std::string, std::string>& files = g_fontFilesByFolder[folder];
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     ec);
    int entries = 0;
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (++entries > kMaxEntries) break;
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || !isFontFile(it->path())) continue;
        const std::string stem = it->path().stem().string();
        const std::string path = it->path().string();
        auto existing = files.find(stem);
        if (existing == files.end() || path < existing->second) files[stem] = path;
    }
    return files;
}

// The program's own data (the bundle, the search paths and the writable folder), then
// the device's font folders. Reading them touches no disk: a missing folder simply
// holds no fonts.
std::vector<std::string> fontFolders() {
    const std::string bundle = FileUtilsLinux::getBundleRoot();
    std::vector<std::string> folders{bundle};
    for (const std::string& path : FileUtils::getInstance()->getSearchPaths()) {
        if (path.empty()) continue;
        folders.push_back(path[0] == '/' ? path : bundle + "/" + path);
    }
    const std::string writable = FileUtilsLinux::getWritableFolder();
    folders.push_back(writable == "/" ? writable : writable + "/");
    for (const std::string& folder : systemFolders()) folders.push_back(folder);
    return folders;
}

// Whether the folders fontFolders() would list are still those the names were looked
// up in. Asked at every text a label draws, while the folders change only when the
// program sets its paths: compared in place, without building the list anew.
bool sameFontFolders() {
    if (g_foundInFolders.empty()) return false;
    const std::string bundle = FileUtilsLinux::getBundleRoot();
    size_t i = 0;
    // The next folder listed is `a`, `b` and `c` joined.
    const auto next = [&](std::string_view a, std::string_view b = {}, std::string_view c = {}) {
        if (i >= g_foundInFolders.size()) return false;
        const std::string_view known = g_foundInFolders[i++];
        return known.size() == a.size() + b.size() + c.size() && known.substr(0, a.size()) == a &&
               known.substr(a.size(), b.size()) == b && known.substr(a.size() + b.size()) == c;
    };
    if (!next(bundle)) return false;
    for (const std::string& path : FileUtils::getInstance()->getSearchPaths()) {
        if (path.empty()) continue;
        if (path[0] == '/' ? !next(path) : !next(bundle, "/", path)) return false;
    }
    const std::string writable = FileUtilsLinux::getWritableFolder();
    if (writable == "/" ? !next(writable) : !next(writable, "/")) return false;
    for (const std::string& folder : systemFolders()) {
        if (!next(folder)) return false;
    }
    return i == g_foundInFolders.size();
}

}  // namespace

void setSystemFontFolders(std::vector<std::string> folders) { g_systemFolders = std::move(folders); }

std::string findFontFile(const std::string& baseName) {
    if (baseName.empty()) return {};
    if (!sameFontFolders()) {
        g_foundFontFiles.clear();
        g_foundInFolders = fontFolders();
    }
    auto known = g_foundFontFiles.find(baseName);
    if (known != g_foundFontFiles.end()) return known->second;
    std::string found;
    for (const std::string& folder : g_foundInFolders) {
        const auto& files = fontFilesIn(folder);
        auto it = files.find(baseName);
        if (it != files.end()) {
            found = it->second;
            break;
        }
    }
    g_foundFontFiles.emplace(baseName, found);
    return found;
}

}  // namespace platform

namespace {

constexpr FT_Pos kMaxGlyphSide = 4096;
// Letters kept rendered and advances kept per font and size (a CJK text may bring
// thousands), and fonts and sizes kept open.
constexpr size_t kMaxCachedGlyphs = 512;
constexpr size_t kMaxCachedAdvances = 4096;
constexpr size_t kMaxCachedKernings = 4096;
constexpr size_t kMaxOpenFonts = 8;

FT_Library systemFontLibrary() {
    static FT_Library lib = [] {
        FT_Library created = nullptr;
        return FT_Init_FreeType(&created) == 0 ? created : nullptr;
    }();
    return lib;
}

// Faces stay open for the life of the process: labels render text again and again
// in the same few fonts. Each font object brings its own size.
FT_Face openFace(const std::string& path) {
    static std::unordered_map<std::string, FT_Face> faces;
    auto it = faces.find(path);
    if (it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!systemFontLibrary() || FT_New_Face(systemFontLibrary(), path.c_str(), 0, &face) != 0) face = nullptr;
    if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        face = nullptr;
    }
    faces.emplace(path, face);
    return face;
}

class FreeTypeSystemFont final : public SystemFont {
public:
    static std::unique_ptr<FreeTypeSystemFont> open(const std::string& path, int pixelSize) {
        FT_Face face = openFace(path);
        if (!face) return nullptr;
        auto font = std::unique_ptr<FreeTypeSystemFont>(new FreeTypeSystemFont(pixelSize));
        if (!font->primary_.open(face, pixelSize)) return nullptr;
        return font;
    }

    ~FreeTypeSystemFont() override {
        if (stroker_) FT_Stroker_Done(stroker_);
    }

    int lineHeight() const override {
        primary_.activate();
        return static_cast<int>((primary_.face->size->metrics.height + 63) >> 6);
    }

    int ascender() const override {
        primary_.activate();
        return static_cast<int>((primary_.face->size->metrics.ascender + 63) >> 6);
    }

    float advance(char32_t c) override {
        auto cached = advances_.find(c);
        if (cached != advances_.end()) return cached->second;
        if (advances_.size() >= kMaxCachedAdvances) advances_.clear();
        float value = 0.0f;
        const Glyph glyph = glyphFor(c);
        if (FT_Load_Glyph(glyph.sized->face, glyph.index, FT_LOAD_DEFAULT) == 0) {
            value = static_cast<float>(glyph.sized->face->glyph->advance.x) / 64.0f;
        }
        advances_.emplace(c, value);
        return value;
    }

    // A text asks for each pair of its letters when it is wrapped, measured and drawn,
    // and a counter's text is drawn anew at every number it shows: each pair is looked
    // up in the font once.
    float kerning(char32_t left, char32_t right) override {
        const uint64_t pair = (static_cast<uint64_t>(left) << 32) | right;
        auto cached = kernings_.find(pair);
        if (cached != kernings_.end()) return cached->second;
        if (kernings_.size() >= kMaxCachedKernings) kernings_.clear();
        const float value = fontKerning(left, right);
        kernings_.emplace(pair, value);
        return value;
    }

    void drawGlyph(char32_t c, float penX, int baseline, float strokeWidth, uint8_t* plane, int width,
                   int height) override {
        if (strokeWidth > 0.0f) {
            Coverage stroked;
            if (render(c, strokeWidth, stroked)) {
                blend(stroked, static_cast<int>(std::lround(penX)) + stroked.left, baseline - stroked.top, plane,
                      width, height);
            }
            return;
        }
        // Plain letters recur in every text of this font: each is hinted and rendered once.
        auto cached = coverages_.find(c);
        if (cached == coverages_.end()) {
            if (coverages_.size() >= kMaxCachedGlyphs) coverages_.clear();
            Coverage coverage;
            if (!render(c, 0.0f, coverage)) coverage = Coverage();
            cached = coverages_.emplace(c, std::move(coverage)).first;
        }
        const Coverage& coverage = cached->second;
        blend(coverage, static_cast<int>(std::lround(penX)) + coverage.left, baseline - coverage.top, plane, width,
              height);
    }

private:
    // A face at this font's pixel size. Setting a face to a size runs the font's own
    // hinting set-up, which costs more than rendering a short text, and labels make a
    // font object for every text they render: one size object per face and pixel size
    // serves them all, kept, as the faces are, for the life of the process.
    struct SizedFace {
        FT_Face face = nullptr;
        FT_Size size = nullptr;

        SizedFace() = default;
        SizedFace(const SizedFace&) = delete;
        SizedFace& operator=(const SizedFace&) = delete;

        bool open(FT_Face f, int pixelSize) {
            face = f;
            static std::map<std::pair<FT_Face, int>, FT_Size> sizes;
            const auto key = std::make_pair(f, pixelSize);
            auto it = sizes.find(key);
            if (it == sizes.end()) {
                FT_Size made = nullptr;
                if (FT_New_Size(face, &made) != 0) return false;
                FT_Activate_Size(made);
                if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
                    FT_Done_Size(made);
                    return false;
                }
                it = sizes.emplace(key, made).first;
            }
            size = it->second;
            activate();
            return true;
        }
        void activate() const { FT_Activate_Size(size); }
    };

    struct Glyph {
        const SizedFace* sized;
        FT_UInt index;
    };

    explicit FreeTypeSystemFont(int pixelSize) : pixelSize_(pixelSize) {}

    // The face that has `c`: this font, else the fallback font, else this font's
    // missing-letter box.
    Glyph glyphFor(char32_t c) {
        primary_.activate();
        FT_UInt index = FT_Get_Char_Index(primary_.face, c);
        if (index != 0) return {&primary_, index};
        if (const SizedFace* fallback = fallbackFace()) {
            fallback->activate();
            const FT_UInt other = FT_Get_Char_Index(fallback->face, c);
            if (other != 0) return {fallback, other};
        }
        primary_.activate();
        return {&primary_, 0};
    }

    float fontKerning(char32_t left, char32_t right) {
        const Glyph a = glyphFor(left);
        const Glyph b = glyphFor(right);
        if (a.sized != b.sized || !FT_HAS_KERNING(a.sized->face)) return 0.0f;
        FT_Vector delta{};
        if (FT_Get_Kerning(a.sized->face, a.index, b.index, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
        return static_cast<float>(delta.x) / 64.0f;
    }

    const SizedFace* fallbackFace() {
        if (!fallbackTried_) {
            fallbackTried_ = true;
            const std::string path = platform::findFontFile(platform::kFallbackFont);
            FT_Face face = path.empty() ? nullptr : openFace(path);
            if (face && face != primary_.face) {
                fallback_ = std::make_unique<SizedFace>();
                if (!fallback_->open(face, pixelSize_)) fallback_.reset();
            }
        }
        return fallback_.get();
    }

    bool stroker(float width) {
        if (!stroker_ && FT_Stroker_New(systemFontLibrary(), &stroker_) != 0) {
            stroker_ = nullptr;
            return false;
        }
        // The stroke is centred on the outline: half of it lies outside.
        FT_Stroker_Set(stroker_, static_cast<FT_Fixed>(width * 32.0f), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        return true;
    }

    // A letter's coverage as FreeType renders it, one byte a pixel, and where it sits
    // from the pen: `left` to the right, `top` above the baseline.
    struct Coverage {
        int left = 0;
        int top = 0;
        int width = 0;
        int rows = 0;
        std::vector<uint8_t> values;
    };

    // `c` rendered (its outline stroked `strokeWidth` wide when above 0) into `out`;
    // false when it cannot be.
    bool render(char32_t c, float strokeWidth, Coverage& out) {
        const Glyph glyph = glyphFor(c);
        FT_Face face = glyph.sized->face;
        // Outlines can be stroked; embedded bitmaps only where there is no outline.
        if (FT_Load_Glyph(face, glyph.index, FT_LOAD_NO_BITMAP) != 0 &&
            FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT) != 0) {
            return false;
        }
        FT_Glyph image = nullptr;
        if (FT_Get_Glyph(face->glyph, &image) != 0) return false;
        if (strokeWidth > 0.0f && image->format == FT_GLYPH_FORMAT_OUTLINE && stroker(strokeWidth)) {
            FT_Glyph_Stroke(&image, stroker_, 1);
        }
        // A font file decides how large its outlines are: one far larger than any text
        // bitmap is not rendered.
        FT_BBox box;
        FT_Glyph_Get_CBox(image, FT_GLYPH_BBOX_PIXELS, &box);
        const bool tooLarge = box.xMax - box.xMin > kMaxGlyphSide || box.yMax - box.yMin > kMaxGlyphSide;
        bool rendered = false;
        if (!tooLarge && FT_Glyph_To_Bitmap(&image, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
            const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
            const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
            out.left = bitmapGlyph->left;
            out.top = bitmapGlyph->top;
            out.width = static_cast<int>(bitmap.width);
            out.rows = static_cast<int>(bitmap.rows);
            out.values.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows), 0);
            for (int row = 0; row < out.rows; ++row) {
                const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                uint8_t* dst = out.values.data() + static_cast<size_t>(row) * static_cast<size_t>(out.width);
                for (int col = 0; col < out.width; ++col) {
                    if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) dst[col] = src[col];
                    else if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) dst[col] = (src[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
                }
            }
            rendered = true;
        }
        FT_Done_Glyph(image);
        return rendered;
    }

    // Coverage added over what the plane holds, clipped to it.
    static void blend(const Coverage& coverage, int left, int top, uint8_t* plane, int width, int height) {
        // The columns inside the plane, the same for every row.
        const int firstCol = std::max(0, -left);
        const int endCol = std::min(coverage.width, width - left);
        if (firstCol >= endCol) return;
        for (int row = 0; row < coverage.rows; ++row) {
            const int y = top + row;
            if (y < 0 || y >= height) continue;
            const uint8_t* src = coverage.values.data() + static_cast<size_t>(row) * static_cast<size_t>(coverage.width);
            uint8_t* line = plane + static_cast<size_t>(y) * static_cast<size_t>(width);
            for (int col = firstCol; col < endCol; ++col) {
                const int value = src[col];
                uint8_t& dst = line[left + col];
                dst = static_cast<uint8_t>(dst + (value * (255 - dst) + 127) / 255);
            }
        }
    }

    int pixelSize_;
    SizedFace primary_;
    std::unique_ptr<SizedFace> fallback_;
    bool fallbackTried_ = false;
    FT_Stroker stroker_ = nullptr;
    std::unordered_map<char32_t, float> advances_;
    std::unordered_map<uint64_t, float> kernings_;
    std::unordered_map<char32_t, Coverage> coverages_;
};

// The fonts last opened, most recent last: a screen's labels render their texts in
// the same few fonts and sizes, and opening one at a size runs the font's hinting
// program. Keyed by file, so that a font file found under a name since still counts.
struct OpenFont {
    std::string path;
    int pixelSize;
    std::shared_ptr<FreeTypeSystemFont> font;
};
std::vector<OpenFont>& openFonts() {
    static std::vector<OpenFont> fonts;
    return fonts;
}

std::shared_ptr<FreeTypeSystemFont> openFontFile(const std::string& path, int pixelSize) {
    std::vector<OpenFont>& fonts = openFonts();
    for (auto it = fonts.begin(); it != fonts.end(); ++it) {
        if (it->path == path && it->pixelSize == pixelSize) {
            std::rotate(it, it + 1, fonts.end());
            return fonts.back().font;
        }
    }
    std::shared_ptr<FreeTypeSystemFont> font = FreeTypeSystemFont::open(path, pixelSize);
    if (!font) return nullptr;
    if (fonts.size() >= kMaxOpenFonts) fonts.erase(fonts.begin());
    fonts.push_back({path, pixelSize, font});
    return font;
}

}  // namespace

namespace platform {
void forgetFontFiles() {
    g_fontFilesByFolder.clear();
    g_foundFontFiles.clear();
    openFonts().clear();
}
}  // namespace platform

std::shared_ptr<SystemFont> openSystemFont(const std::string& name, int pixelSize) {
    if (pixelSize <= 0) return nullptr;
    std::string path = platform::findFontFile(name);
    if (path.empty()) path = platform::findFontFile(platform::kDefaultFont);
    if (path.empty()) return nullptr;
    std::shared_ptr<FreeTypeSystemFont> font = openFontFile(path, pixelSize);
    if (!font && name != platform::kDefaultFont) {
        // A file of that name that FreeType cannot read: the default font instead.
        const std::string fallback = platform::findFontFile(platform::kDefaultFont);
        if (!fallback.empty()) font = openFontFile(fallback, pixelSize);
    }
    return font;
}

}  // namespace wren
