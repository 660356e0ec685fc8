/*
 * Looks up atlases by a text key and builds the ones that are not there yet. Each getter puts
 * everything that tells its atlases apart into the key, then passes cachedOrMade a function that
 * creates the font and its atlas, which runs on a miss. The map stores plain pointers without a
 * reference of its own, so an atlas has to come back through releaseAtlas, which removes the entry
 * before the last reference goes.
 */
#include "wren/text/FontAtlasCache.h"

#include <functional>
#include <unordered_map>

#include "wren/base/Director.h"
#include "wren/renderer/Texture2D.h"
#include "wren/text/FontAtlas.h"
#include "wren/text/FontCharMap.h"
#include "wren/text/FontFNT.h"
#include "wren/text/FontFreeType.h"

namespace wren {

namespace {

std::unordered_map<std::string, FontAtlas*>& atlases() {
    static std::unordered_map<std::string, FontAtlas*> map;
    return map;
}

// The cached atlas retained, or a new one from `make` stored under the key.
FontAtlas* cachedOrMade(const std::string& key, const std::function<FontAtlas*()>& make) {
    auto it = atlases().find(key);
    if (it != atlases().end()) {
        it->second->retain();
        return it->second;
    }
    // The creation reference goes straight to the caller. A failure is not stored, so the next
    // request tries again.
    FontAtlas* atlas = make();
    if (atlas) atlases().emplace(key, atlas);
    return atlas;
}

// An autoreleased font's atlas; the atlas keeps the font.
template <typename F>
FontAtlas* atlasOf(F* font) {
    // An autoreleased font needs no release here, even when it yields no atlas.
    return font ? font->createFontAtlas() : nullptr;
}

}  // namespace

// For "a.ttf" at size 24 with ASCII this gives "a.ttf_ASCII_24", or "a.ttf_ASCII_df24" for a
// distance field.
std::string FontAtlasCache::makeAtlasKey(const std::string& fontFile, int size, GlyphSet glyphSet, bool distanceField) {
    std::string key = fontFile;
    switch (glyphSet) {
    case GlyphSet::DYNAMIC: key += "_DYNAMIC_"; break;
    case GlyphSet::NEHE: key += "_NEHE_"; break;
    case GlyphSet::ASCII: key += "_ASCII_"; break;
    case GlyphSet::CUSTOM: key += "_CUSTOM_"; break;
    }
    if (distanceField) key += "df";
    key += std::to_string(size);
    return key;
}

FontAtlas* FontAtlasCache::getTTFAtlas(const TrueTypeConfig& config) {
    // An outline takes precedence: with one, the atlas is made without a distance field.
    const bool distanceField = config.distanceFieldEnabled && config.outlineSize <= 0;
    int size = config.fontSize;
    if (distanceField) {
        // Distance-field fonts ignore the requested size, so labels of different sizes share one
        // atlas. The division offsets the scale factor that FontFreeType multiplies in again.
        size = static_cast<int>(FontFreeType::kDistanceFieldFontSize / Director::getInstance()->getContentScaleFactor());
    }
    // The key says DYNAMIC whichever set is asked for, so requests that differ in nothing but the
    // glyph set share an atlas; the first one decides which letters are prepared up front.
    const std::string key = makeAtlasKey(config.fontFilePath, size, GlyphSet::DYNAMIC, distanceField) + "_outline_" +
                            std::to_string(config.outlineSize);
    return cachedOrMade(key, [&]() -> FontAtlas* {
        FontFreeType* font = FontFreeType::create(config.fontFilePath, size, config.glyphs, config.customGlyphs,
                                                  distanceField, config.outlineSize);
        // The atlas takes over the creation reference.
        return font ? font->createFontAtlas() : nullptr;
    });
}

FontAtlas* FontAtlasCache::getBMFontAtlas(const std::string& descriptionFile, const Vec2& imageOffset) {
    const std::string key = makeAtlasKey(descriptionFile, 0, GlyphSet::CUSTOM, false);
    return cachedOrMade(key, [&] { return atlasOf(FontFNT::create(descriptionFile, imageOffset)); });
}

FontAtlas* FontAtlasCache::getCharMapAtlas(const std::string& plistFile) {
    const std::string key = makeAtlasKey(plistFile, 0, GlyphSet::CUSTOM, false);
    return cachedOrMade(key, [&] { return atlasOf(FontCharMap::create(plistFile)); });
}

FontAtlas* FontAtlasCache::getCharMapAtlas(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    if (!texture) return nullptr;
    const std::string name =
        formatString("name:%u_%d_%d_%d", texture->getName(), itemWidth, itemHeight, startChar);
    const std::string key = makeAtlasKey(name, 0, GlyphSet::CUSTOM, false);
    return cachedOrMade(key, [&] { return atlasOf(FontCharMap::create(texture, itemWidth, itemHeight, startChar)); });
}

FontAtlas* FontAtlasCache::getCharMapAtlas(const std::string& imageFile, int itemWidth, int itemHeight,
                                           int startChar) {
    // The cells belong in the key: the same image cut another way is another font.
    const std::string name = formatString("%s_%d_%d_%d", imageFile.c_str(), itemWidth, itemHeight, startChar);
    const std::string key = makeAtlasKey(name, 0, GlyphSet::CUSTOM, false);
    return cachedOrMade(key,
                        [&] { return atlasOf(FontCharMap::create(imageFile, itemWidth, itemHeight, startChar)); });
}

bool FontAtlasCache::releaseAtlas(FontAtlas* atlas) {
    if (!atlas) return false;
    // Searched by pointer, since callers hold the atlas and not its key.
    for (auto it = atlases().begin(); it != atlases().end(); ++it) {
        if (it->second != atlas) continue;
        // At a count of 1 the release below destroys the atlas, so its entry goes first; otherwise
        // the map would keep a dangling pointer.
        if (atlas->getReferenceCount() == 1) atlases().erase(it);
        atlas->release();
        return true;
    }
    return false;
}

FontAtlas* FontAtlasCache::findAtlas(const std::string& key) {
    auto it = atlases().find(key);
    // No reference is added: the pointer lasts as long as someone else holds the atlas.
    return it == atlases().end() ? nullptr : it->second;
}

size_t FontAtlasCache::getAtlasCount() { return atlases().size(); }

}  // namespace wren
