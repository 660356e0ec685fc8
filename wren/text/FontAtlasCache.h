#pragma once

#include <string>

#include "wren/math/Vec2.h"
#include "wren/text/FontTypes.h"

namespace wren {

class FontAtlas;
class Texture2D;

// Shares atlases between labels by a text key. Every successful get hands the caller
// one reference, which goes back through releaseAtlas; the entry goes with the last
// one. The cache itself holds none.
class FontAtlasCache {
public:
    // The file name, "_DYNAMIC_" / "_NEHE_" / "_ASCII_" / "_CUSTOM_", "df" for a
    // distance field, then the size.
    static std::string makeAtlasKey(const std::string& fontFile, int size, GlyphSet glyphSet, bool distanceField);

    // Null when the font cannot be made (missing file, unreadable data).
    static FontAtlas* getTTFAtlas(const TrueTypeConfig& config);
    // The first image offset asked for a description file is the one every later
    // request for it shares.
    static FontAtlas* getBMFontAtlas(const std::string& descriptionFile, const Vec2& imageOffset);
    static FontAtlas* getCharMapAtlas(const std::string& plistFile);
    static FontAtlas* getCharMapAtlas(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    static FontAtlas* getCharMapAtlas(const std::string& imageFile, int itemWidth, int itemHeight, int startChar);

    // False for null and for an atlas the cache does not hold (which it then leaves alone).
    static bool releaseAtlas(FontAtlas* atlas);

    // The atlas cached under `key`, or null; the number of atlases cached.
    static FontAtlas* findAtlas(const std::string& key);
    static size_t getAtlasCount();
};

}  // namespace wren
