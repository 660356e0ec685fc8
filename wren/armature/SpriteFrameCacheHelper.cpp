/*
 * Passes sheet loading on to the engine's shared SpriteFrameCache through a helper made on first
 * use; it holds no frames itself, so purge removes only the helper.
 */
#include "wren/armature/SpriteFrameCacheHelper.h"

#include "wren/nodes/SpriteFrameCache.h"

namespace wrenkit {

namespace {
SpriteFrameCacheHelper* s_instance = nullptr;
}

SpriteFrameCacheHelper* SpriteFrameCacheHelper::getInstance() {
    if (!s_instance) s_instance = new SpriteFrameCacheHelper();
    return s_instance;
}

void SpriteFrameCacheHelper::purge() {
    delete s_instance;
    s_instance = nullptr;
}

void SpriteFrameCacheHelper::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath) {
    wren::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
}

}  // namespace wrenkit
