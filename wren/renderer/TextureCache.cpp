#include "wren/renderer/TextureCache.h"

namespace wren {

TextureCache::~TextureCache() {
    for (auto& entry : textures_) entry.second->release();
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (key.empty()) return;
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::waitForQuit() {
    // Nothing loads in the background yet, so there is no thread to end.
}

}  // namespace wren
