/*
 * Turns sprite-sheet dictionaries into named, retained SpriteFrame objects and finds them again by
 * name or alias. The file overloads resolve a sheet to a dictionary and a texture, then lead to
 * addSpriteFramesWithDictionary, which reads one of four layouts with the help of the braced-text
 * parsers. frames_ owns one reference per entry, aliases_ maps further names to frame names, and
 * loadedSheets_ remembers sheets so that repeated loads are skipped. Removal goes by frame name
 * and leaves aliases_ as it is.
 */
#include "wren/nodes/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>

#include "wren/base/Director.h"
#include "wren/math/MathUtil.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/platform/FileUtils.h"
#include "wren/renderer/TextureCache.h"

namespace wren {

// Braced values

bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces) {
    // Cleared before the first check, so a failed parse never leaves pieces from an earlier call.
    pieces.clear();
    if (text.empty()) return false;
    const size_t l = text.find('{');
    const size_t r = text.find('}');
    if (l == std::string::npos || r == std::string::npos || r < l) return false;
    const std::string inner = text.substr(l + 1, r - l - 1);
    // r is the first closing brace, so nested text such as "{{1,2},{3,4}}" yields "{1,2" here and
    // is refused.
    if (inner.empty() || inner.find_first_of("{}") != std::string::npos) return false;

    size_t start = 0;
    while (true) {
        const size_t comma = inner.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(inner.substr(start));
            break;
        }
        pieces.push_back(inner.substr(start, comma - start));
        start = comma + 1;
    }
    // Exactly two non-empty pieces are accepted: "{1,2,3}" gives three and "{1,}" an empty second
    // one, so both fail.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

namespace {

float sheetTextToFloat(const std::string& text) { return static_cast<float>(atofTruncated(text.c_str())); }

}  // namespace

Vec2 pointFromText(const std::string& text) {
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) return Vec2(0, 0);
    return Vec2(sheetTextToFloat(pieces[0]), sheetTextToFloat(pieces[1]));
}

Size sizeFromText(const std::string& text) {
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces)) return Size(0, 0);
    return Size(sheetTextToFloat(pieces[0]), sheetTextToFloat(pieces[1]));
}

Rect rectFromText(const std::string& text) {
    if (text.empty()) return Rect();
    const size_t l = text.find('{');
    size_t r = text.find('}');
    // Steps from the first closing brace to the third, which ends the outer pair. In
    // "{{1,2},{3,4}}" they stand at 5, 11 and 12, so r becomes 12; with fewer than three, r ends
    // as npos and the text is refused.
    for (int i = 0; i < 2 && r != std::string::npos; ++i) r = text.find('}', r + 1);
    if (l == std::string::npos || r == std::string::npos || r < l) return Rect();

    const std::string content = text.substr(l + 1, r - l - 1);
    const size_t p = content.find('}');
    if (p == std::string::npos) return Rect();
    // The search starts at the first closing brace to pass over the comma inside the origin. For
    // the content "{1,2},{3,4}", p is 4 and c is 5, which splits it into "{1,2}" and "{3,4}".
    const size_t c = content.find(',', p);
    if (c == std::string::npos) return Rect();

    std::vector<std::string> origin;
    std::vector<std::string> size;
    if (!splitBracedPair(content.substr(0, c), origin) || !splitBracedPair(content.substr(c + 1), size)) {
        return Rect();
    }
    return Rect(sheetTextToFloat(origin[0]), sheetTextToFloat(origin[1]), sheetTextToFloat(size[0]), sheetTextToFloat(size[1]));
}

// SpriteFrameCache

namespace {
SpriteFrameCache* s_sharedSpriteFrameCache = nullptr;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!s_sharedSpriteFrameCache) s_sharedSpriteFrameCache = new SpriteFrameCache();
    return s_sharedSpriteFrameCache;
}

void SpriteFrameCache::destroyInstance() { safeRelease(s_sharedSpriteFrameCache); }

SpriteFrameCache::SpriteFrameCache() {
    frames_.reserve(20);
    aliases_.reserve(20);
}

SpriteFrameCache::~SpriteFrameCache() {
    // Gives back the reference taken when each frame was stored; a frame retained elsewhere
    // outlives the cache.
    for (auto& entry : frames_) entry.second->release();
    frames_.clear();
    aliases_.clear();
}

void SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    auto framesIt = dictionary.find("frames");
    // A sheet without a frame dictionary, with metadata that is not a dictionary or
    // with an unknown format is ignored as a whole.
    if (framesIt == dictionary.end() || framesIt->second.getType() != Value::Type::MAP) return;
    // Stays 0, the layout with separate number keys, when the metadata or its format key is
    // absent.
    int format = 0;
    auto metaIt = dictionary.find("metadata");
    if (metaIt != dictionary.end()) {
        if (metaIt->second.getType() != Value::Type::MAP) return;
        const ValueMap& metadata = metaIt->second.asValueMap();
        auto formatIt = metadata.find("format");
        if (formatIt != metadata.end()) format = formatIt->second.asInt();
    }
    if (format < 0 || format > 3) return;

    // A missing key reads as Value::Null, so an incomplete entry still produces a frame instead of
    // being skipped. The result is a reference into the map, not a copy.
    auto read = [](const ValueMap& map, const char* key) -> const Value& {
        auto it = map.find(key);
        return it == map.end() ? Value::Null : it->second;
    };

    for (const auto& [name, frameValue] : framesIt->second.asValueMap()) {
        // Tested before the entry is read, so the aliases of a duplicate frame are ignored along
        // with its geometry.
        if (frames_.count(name)) continue;
        if (frameValue.getType() != Value::Type::MAP) continue;
        const ValueMap& frameDict = frameValue.asValueMap();

        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size originalSize;
        if (format == 0) {
            rect = Rect(read(frameDict, "x").asFloat(), read(frameDict, "y").asFloat(),
                        read(frameDict, "width").asFloat(), read(frameDict, "height").asFloat());
            offset = Vec2(read(frameDict, "offsetX").asFloat(), read(frameDict, "offsetY").asFloat());
            // The original size is read as whole numbers and its sign dropped: -64 becomes 64.
            const int ow = read(frameDict, "originalWidth").asInt();
            const int oh = read(frameDict, "originalHeight").asInt();
            originalSize = Size(static_cast<float>(std::abs(ow)), static_cast<float>(std::abs(oh)));
        } else if (format == 1 || format == 2) {
            rect = rectFromText(read(frameDict, "frame").asString());
            // Format 1 frames stay unrotated whatever their dictionary contains.
            if (format == 2) rotated = read(frameDict, "rotated").asBool();
            offset = pointFromText(read(frameDict, "offset").asString());
            originalSize = sizeFromText(read(frameDict, "sourceSize").asString());
        } else {
            const Size spriteSize = sizeFromText(read(frameDict, "spriteSize").asString());
            offset = pointFromText(read(frameDict, "spriteOffset").asString());
            originalSize = sizeFromText(read(frameDict, "spriteSourceSize").asString());
            const Rect textureRect = rectFromText(read(frameDict, "textureRect").asString());
            rotated = read(frameDict, "textureRotated").asBool();
            // The position comes from textureRect but the extent from spriteSize: a textureRect of
            // {{2,4},{32,64}} with a spriteSize of {64,32} gives x 2, y 4, width 64, height 32.
            rect = Rect(textureRect.origin.x, textureRect.origin.y, spriteSize.width, spriteSize.height);
            const Value& aliases = read(frameDict, "aliases");
            if (aliases.getType() == Value::Type::VECTOR) {
                // An alias stores the frame's name rather than a pointer, so it holds no reference
                // and cannot dangle when the frame is removed. An alias seen again takes the newer
                // target.
                for (const Value& alias : aliases.asValueVector()) aliases_[alias.asString()] = Value(name);
            }
        }

        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, rect, rotated, offset, originalSize);
        // The new frame is autoreleased, so the cache needs this reference of its own; the
        // destructor and removeSpriteFrameByName give it back.
        frame->retain();
        frames_[name] = frame;
    }
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture) {
    // Sheets are remembered by the string passed in, before the path is resolved, so two spellings
    // of one path count as two sheets.
    if (loadedSheets_.count(sheet)) return;
    FileUtils* files = FileUtils::getInstance();
    const ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(sheet));
    addSpriteFramesWithDictionary(dictionary, texture);
    loadedSheets_.insert(sheet);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet, const std::string& textureFileName) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(textureFileName);
    // The check for a loaded sheet sits in the overload called here, so the texture is requested
    // even when the sheet turns out to be loaded.
    if (texture) addSpriteFramesWithFile(sheet, texture);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    if (loadedSheets_.count(sheet)) return;
    FileUtils* files = FileUtils::getInstance();
    const ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(sheet));

    std::string texturePath;
    auto metaIt = dictionary.find("metadata");
    if (metaIt != dictionary.end() && metaIt->second.getType() == Value::Type::MAP) {
        const ValueMap& metadata = metaIt->second.asValueMap();
        auto nameIt = metadata.find("textureFileName");
        if (nameIt != metadata.end()) texturePath = nameIt->second.asString();
    }
    if (!texturePath.empty()) {
        texturePath = files->fullPathFromRelativeFile(texturePath, sheet);
    } else {
        // The last "." anywhere in the name, also inside a folder name.
        const size_t dot = sheet.rfind('.');
        // "ui/menu.plist" gives "ui/menu.png"; a name without a dot just gets the extension
        // appended.
        texturePath = (dot == std::string::npos ? sheet : sheet.substr(0, dot)) + ".png";
    }

    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(texturePath);
    if (!texture) return;
    addSpriteFramesWithDictionary(dictionary, texture);
    loadedSheets_.insert(sheet);
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    // The returned pointer is borrowed: nothing is retained for the caller, who must do so to keep
    // the frame beyond its removal from the cache.
    auto it = frames_.find(name);
    if (it != frames_.end() && it->second) return it->second;
    // Frame names win over aliases. An alias is followed one step only, so its target must be a
    // frame name, and an alias whose frame has been removed gives null.
    auto aliasIt = aliases_.find(name);
    const std::string key = aliasIt == aliases_.end() ? std::string() : aliasIt->second.asString();
    if (key.empty()) return nullptr;
    it = frames_.find(key);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // The pointer is saved first because erase invalidates the iterator, and the release may
    // destroy the frame.
    SpriteFrame* frame = it->second;
    frames_.erase(it);
    frame->release();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // Names are collected first because erasing from frames_ inside the loop would invalidate the
    // iterator it stands on.
    std::vector<std::string> unused;
    for (const auto& [name, frame] : frames_) {
        // One reference is the cache's own. A frame created moments ago still has its autorelease
        // pending, so it counts as used until the pool drains.
        if (frame->getReferenceCount() == 1) unused.push_back(name);
    }
    for (const std::string& name : unused) removeSpriteFrameByName(name);
    // Frames do not record their sheet, so all the marks go. Loading a sheet again adds just the
    // missing frames, as names still held are skipped.
    if (!unused.empty()) loadedSheets_.clear();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheet) {
    FileUtils* files = FileUtils::getInstance();
    const ValueMap dictionary = files->getValueMapFromFile(files->fullPathForFilename(sheet));
    // The sheet is read again to learn its frame names, as the cache keeps no list per sheet. An
    // empty result leaves the frames and the loaded mark alone.
    if (dictionary.empty()) return;
    removeSpriteFramesFromDictionary(dictionary);
    loadedSheets_.erase(sheet);
}

void SpriteFrameCache::removeSpriteFramesFromDictionary(const ValueMap& dictionary) {
    auto framesIt = dictionary.find("frames");
    if (framesIt == dictionary.end() || framesIt->second.getType() != Value::Type::MAP) return;
    // Matches by name alone, so a frame that another sheet supplied under the same name goes too;
    // names not held are passed over.
    for (const auto& entry : framesIt->second.asValueMap()) removeSpriteFrameByName(entry.first);
}

}  // namespace wren
