// Sprite sheets arrive by download: a property list of frames in one of four formats,
// with braced pairs and rectangles in its texts.
#include <string>

#include "fuzz/FuzzTarget.h"
#include "wren/base/Value.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/linux/PropertyList.h"
#include "wren/renderer/Texture2D.h"

// Takes one sheet through the sprite frame cache's whole life: parse the property list, add its
// frames, remove them by the same dictionary, destroy the cache. Nothing is compared, so a fault
// shows only through the sanitizers or a check inside the engine. The cache is a singleton, and
// destroying it at the end keeps frames from one input out of the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wren::Value root;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The root must be a map before asValueMap is called on it below; a list or a bare string
    // stops here.
    if (!wren::platform::parsePropertyList(text, root) || root.getType() != wren::Value::Type::MAP) return 0;
    // A texture object without GL storage: the frames only keep it.
    auto* texture = new wren::Texture2D();
    wren::SpriteFrameCache* cache = wren::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithDictionary(root.asValueMap(), texture);
    cache->removeSpriteFramesFromDictionary(root.asValueMap());
    wren::SpriteFrameCache::destroyInstance();
    // Gives up the reference that came with new, after the cache has gone.
    texture->release();
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    // Wraps one frame's keys in a full sheet with a single frame, f.png, and the format number
    // under metadata.
    auto sheet = [](int format, const std::string& frame) {
        return "<plist><dict><key>frames</key><dict><key>f.png</key><dict>" + frame +
               "</dict></dict><key>metadata</key><dict><key>format</key><integer>" + std::to_string(format) +
               "</integer></dict></dict></plist>";
    };
    // This format gives plain numbers where the others use braced texts; the original height is
    // negative on purpose.
    seeds.add("format-0", sheet(0, "<key>x</key><real>1</real><key>y</key><real>2</real><key>width</key><real>8</real>"
                                   "<key>height</key><real>4</real><key>offsetX</key><real>0.5</real>"
                                   "<key>originalWidth</key><integer>9</integer><key>originalHeight</key><integer>-5</integer>"));
    seeds.add("format-1", sheet(1, "<key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{1,-1}</string>"
                                   "<key>sourceSize</key><string>{10,10}</string>"));
    seeds.add("format-2", sheet(2, "<key>frame</key><string>{{2,3},{4,5}}</string><key>rotated</key><true/>"
                                   "<key>offset</key><string>{0,0}</string><key>sourceSize</key><string>{4,5}</string>"));
    // The only seed with aliases, a second name for the same frame.
    seeds.add("format-3", sheet(3, "<key>spriteSize</key><string>{4,4}</string><key>spriteOffset</key><string>{0,0}</string>"
                                   "<key>spriteSourceSize</key><string>{4,4}</string>"
                                   "<key>textureRect</key><string>{{1,1},{4,4}}</string><key>textureRotated</key><false/>"
                                   "<key>aliases</key><array><string>alias.png</string></array>"));
}
