/*
 * Turns the "animator" text of an XML element into an empty prototype of the matching type, which
 * the caller owns and then fills through parse. A type added to create also needs a branch in
 * BuildingAnimation::create, or its effects load but cannot play.
 */
#include "src/world/animations/AnimationPrototype.h"

#include <cstring>

#include "src/world/animations/CircleRangeAnimation.h"
#include "src/world/animations/ShaderChangeAnimation.h"
#include "src/world/animations/SpriteNodeAnimation.h"
#include "wren/platform/FileUtils.h"

bool AnimationPrototype::parse(const pugi::xml_node& element) {
    animator_ = element.attribute("animator").as_string();
    return true;
}

AnimationPrototype* AnimationPrototype::create(const char* animator) {
    if (!animator) return nullptr;
    if (std::strcmp(animator, "CircleRangeAnimation") == 0) return new CircleRangeAnimationPrototype();
    if (std::strcmp(animator, "ShaderChangeAnimation") == 0) return new ShaderChangedAnimationPrototype();
    if (std::strcmp(animator, "SpriteNodeAnimation") == 0) return new SpriteAnimationPrototype();
    return nullptr;
}

std::string AnimationPrototype::checkedFile(const pugi::xml_node& element, const char* attribute, const char* what) {
    const char* name = element.attribute(attribute).as_string();
    // An absent attribute reads as empty text, so both cases skip the path check.
    if (!*name) return std::string();
    return wren::FileUtils::getInstance()->checkedDataFilePath(name, what);
}
