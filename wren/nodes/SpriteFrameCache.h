#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wren/base/Ref.h"
#include "wren/base/Value.h"
#include "wren/math/Geometry.h"
#include "wren/math/Vec2.h"

namespace wren {

class SpriteFrame;
class Texture2D;

// Parsers of the braced values of sprite sheets: {x,y} and {{x,y},{w,h}}.
// Malformed text gives zero geometry.
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces);
Vec2 pointFromText(const std::string& text);
Size sizeFromText(const std::string& text);
Rect rectFromText(const std::string& text);

// The process-wide registry of sprite frames by name (and alias), filled from
// sprite-sheet property lists (formats 0 to 3). A frame already held under a name
// is never replaced.
class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    ~SpriteFrameCache() override;

    // Loads a sheet and its texture ("metadata"/"textureFileName" next to the sheet,
    // else the sheet's name with ".png"). Does nothing for a sheet already loaded; a
    // sheet whose texture does not load adds nothing and stays unloaded.
    void addSpriteFramesWithFile(const std::string& sheet);
    void addSpriteFramesWithFile(const std::string& sheet, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture);
    void addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);

    // The frame of that name or alias; null when neither gives one.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    // Drops the frames held by nobody but the cache; when any went, every sheet may
    // be loaded again.
    void removeUnusedSpriteFrames();
    void removeSpriteFramesFromFile(const std::string& sheet);
    void removeSpriteFramesFromDictionary(const ValueMap& dictionary);

    bool isSheetLoaded(const std::string& sheet) const { return loadedSheets_.count(sheet) != 0; }
    size_t getSpriteFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache();
    void removeSpriteFrameByName(const std::string& name);

    std::unordered_map<std::string, SpriteFrame*> frames_;
    ValueMap aliases_;
    std::unordered_set<std::string> loadedSheets_;
};

}  // namespace wren
