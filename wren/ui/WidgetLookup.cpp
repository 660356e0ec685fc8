/*
 * Searches widget trees, and maps sprite frame names to the sheets that list them. Registering a
 * sheet reads its frame names into a static map without adding frames to the cache;
 * loadSpriteFrameOnDemand tries the cache, then that map, then loads the sheet and asks the cache
 * again. A sheet must therefore be registered before an uncached frame of it is requested. Entries
 * are not erased, so the path references handed out stay valid.
 */
#include "wren/ui/WidgetLookup.h"

#include <map>
#include <vector>

#include "wren/base/Value.h"
#include "wren/nodes/SpriteFrameCache.h"
#include "wren/platform/FileUtils.h"
#include "wren/ui/Widget.h"

namespace wren::ui {

namespace {

// Sheet path to the frame names it lists; std::string orders byte-wise, which
// decides which sheet wins a frame name listed twice.
std::map<std::string, std::vector<std::string>>& registry() {
    static std::map<std::string, std::vector<std::string>> sheets;
    return sheets;
}

template <typename Match>
Widget* findWidget(Widget* root, const Match& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (Node* child : root->getChildren()) {
        // A child that is not a widget casts to null, which the recursive call answers with null,
        // so the loop moves on to the next sibling.
        if (Widget* found = findWidget(dynamic_cast<Widget*>(child), match)) return found;
    }
    return nullptr;
}

}  // namespace

Widget* findWidgetByName(Widget* root, const std::string& name) {
    return findWidget(root, [&name](Widget* widget) { return widget->getName() == name; });
}

Widget* findWidgetByActionTag(Widget* root, int tag) {
    return findWidget(root, [tag](Widget* widget) { return widget->getActionTag() == tag; });
}

void registerPlistFrames(const char* plistName) {
    if (!plistName) return;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistName);
    ValueMap sheet = files->getValueMapFromFile(path);
    auto frames = sheet.find("frames");
    // The type is checked before asValueMap is called below; a file that yields no "frames" map
    // ends here.
    if (frames == sheet.end() || frames->second.getType() != Value::Type::MAP) return;
    std::vector<std::string> names;
    for (const auto& entry : frames->second.asValueMap()) names.push_back(entry.first);
    if (names.empty()) return;
    // The key is the resolved path, so two spellings of one file share an entry; emplace leaves an
    // existing list untouched.
    registry().emplace(path, std::move(names));
}

const std::string& findPlistForFrame(const std::string& frameName) {
    // Static because the function returns a reference, which must outlive the call even when no
    // sheet matches.
    static const std::string none;
    for (const auto& [path, names] : registry()) {
        for (const std::string& name : names) {
            if (name == frameName) return path;
        }
    }
    return none;
}

SpriteFrame* loadSpriteFrameOnDemand(const char* frameName) {
    if (!frameName) return nullptr;
    // Asked for each time: a purge of the director replaces the cache, and a pointer
    // kept from before would dangle.
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (SpriteFrame* frame = cache->getSpriteFrameByName(frameName)) return frame;
    const std::string& sheet = findPlistForFrame(frameName);
    if (sheet.empty()) return nullptr;
    cache->addSpriteFramesWithFile(sheet);
    return cache->getSpriteFrameByName(frameName);
}

}  // namespace wren::ui
