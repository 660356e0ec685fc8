#pragma once

#include <string>
#include <unordered_map>

#include "wren/base/Ref.h"

namespace wren {

// Keeps each loaded texture once under its key. The director creates it and
// ends it (waitForQuit, then release).
class TextureCache : public Ref {
public:
    TextureCache() = default;
    ~TextureCache() override;

    // Releases the texture kept under `key`, if any.
    void removeTextureForKey(const std::string& key);
    // Ends the loader thread; safe to call when none was started.
    void waitForQuit();

private:
    std::unordered_map<std::string, Ref*> textures_;
};

}  // namespace wren
