#pragma once

#include <string>

namespace wrenkit {

// The armature system's door to the engine's sprite-frame cache.
class SpriteFrameCacheHelper {
public:
    static SpriteFrameCacheHelper* getInstance();
    // The next getInstance makes a new one.
    static void purge();

    // Loads the frames of a sheet with the given image.
    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);

private:
    SpriteFrameCacheHelper() = default;
};

}  // namespace wrenkit
