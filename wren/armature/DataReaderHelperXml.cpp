// The XML form of armature files (".xml"): a downward Y axis, angles in degrees, and
// key frames that are turned into their parent bone's space while they are read.

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/DataReaderHelper.h"
#include "wren/armature/Datas.h"
#include "wren/armature/TransformHelp.h"

using tinyxml2::XMLElement;

namespace wrenkit {

namespace {

constexpr float kXmlDegreesToRadians = 0.017453292f;

// Files from version 2.0 on name their positions apart.
bool newNames(const DataInfo* dataInfo) { return dataInfo->xmlFormatVersion >= 2.0f; }

// NaN is the one value unequal to itself, and it is caught first because clamp would let it
// through and casting it to int is undefined. Other values are held to int's range and then lose
// their fraction, so 137.5 becomes 137.
int clampedInt(double value) {
    if (!(value == value)) return 0;
    return static_cast<int>(std::clamp(value, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

// For sums of frame durations, which are built up in 64 bits and narrowed only when they are
// stored.
int clampedInt(long long value) {
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// An absent attribute leaves the field's default in place, while one that is present but empty
// overwrites it.
void readText(std::string& field, const XMLElement* element, const char* name) {
    if (const char* value = element->Attribute(name)) field = value;
}

// Unlike readText, this gives an empty string for an absent attribute, so names can be compared
// without a null check.
std::string textOf(const XMLElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// "NaN" is linear; 2 stands for 3 in these files.
void readEasing(int& field, const XMLElement* element) {
    const char* value = element->Attribute("twE");
    if (!value) return;
    if (std::strcmp(value, "NaN") == 0) {
        field = 0;
        return;
    }
    // A value that cannot be read as a number leaves the field as it was, just as an absent
    // attribute does.
    int easing = 0;
    if (DataReaderHelper::queryIntAttribute(element, "twE", &easing) != 0) return;
    field = easing == 2 ? 3 : easing;
}

// Numbers without a case of their own get the premultiplied-alpha pair. A frame without "bd" never
// reaches this function and keeps FrameData's own default, which is not premultiplied.
wren::BlendFunc blendMode(int mode) {
    switch (mode) {
    case 0: return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    case 3: return {GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA};
    case 5: return {GL_ONE, GL_ONE_MINUS_SRC_COLOR};
    case 8: return {GL_SRC_ALPHA, GL_ONE};
    default: return {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
    }
}

// The position of a frame element, Y turned upwards.
void readPosition(BaseData& pose, const XMLElement* element, const DataInfo* dataInfo) {
    // The two axes are read independently: a missing one keeps the value already in the pose. Key
    // frames and their parents both come through here, so they share the upward Y axis before they
    // are combined.
    float value = 0.0f;
    if (DataReaderHelper::queryFloatAttribute(element, newNames(dataInfo) ? "wren_x" : "x", &value) == 0) {
        pose.x = value;
    }
    if (DataReaderHelper::queryFloatAttribute(element, newNames(dataInfo) ? "wren_y" : "y", &value) == 0) {
        pose.y = -value;
    }
}

// Only kY changes sign. A plain rotation written as kX = kY = 90 becomes skewX = 1.571 and skewY =
// -1.571, and BaseData::subtract relies on the same opposite signs when it adds whole turns.
void readSkews(BaseData& pose, const XMLElement* element) {
    float degrees = 0.0f;
    if (DataReaderHelper::queryFloatAttribute(element, "kX", &degrees) == 0) pose.skewX = degrees * kXmlDegreesToRadians;
    if (DataReaderHelper::queryFloatAttribute(element, "kY", &degrees) == 0) pose.skewY = degrees * -kXmlDegreesToRadians;
}

}  // namespace

// The three query functions return 0 for success and 1 for failure, so callers test for `== 0`. On
// failure the target is left untouched, which lets the decoders pass a record's field directly and
// keep its default.
int DataReaderHelper::queryFloatAttribute(const XMLElement* element, const char* name, float* value) {
    return element->QueryFloatAttribute(name, value) == tinyxml2::XML_SUCCESS ? 0 : 1;
}

int DataReaderHelper::queryIntAttribute(const XMLElement* element, const char* name, int* value) {
    return element->QueryIntAttribute(name, value) == tinyxml2::XML_SUCCESS ? 0 : 1;
}

int DataReaderHelper::queryBoolAttribute(const XMLElement* element, const char* name, bool* value) {
    return element->QueryBoolAttribute(name, value) == tinyxml2::XML_SUCCESS ? 0 : 1;
}

// The elements belong to the local document and die with it, so the decoders copy each text they
// keep into a std::string. A parse failure returns before dataInfo is changed; missing sections
// are simply passed over and still count as success.
bool DataReaderHelper::decodeXmlFile(const char* text, size_t length, DataInfo* dataInfo) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* root = document.RootElement();
    if (!root) return false;
    // Must be read before any section, because newNames picks the attribute names for positions
    // and pivots from it. Without the attribute, the version already in dataInfo stays.
    queryFloatAttribute(root, "version", &dataInfo->xmlFormatVersion);

    // Armatures come before animations: decodeAnimationXml looks its armature up by name and gives
    // up without one, and the bones' parent names are needed to convert the key frames.
    if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
        for (const XMLElement* e = armatures->FirstChildElement("armature"); e; e = e->NextSiblingElement("armature")) {
            registerArmature(decodeArmatureXml(e), dataInfo);
        }
    }
    if (const XMLElement* animations = root->FirstChildElement("animations")) {
        for (const XMLElement* e = animations->FirstChildElement("animation"); e;
             e = e->NextSiblingElement("animation")) {
            if (AnimationData* animationData = decodeAnimationXml(e, dataInfo)) registerAnimation(animationData, dataInfo);
        }
    }
    if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
        for (const XMLElement* e = atlas->FirstChildElement("SubTexture"); e; e = e->NextSiblingElement("SubTexture")) {
            registerTexture(decodeTextureXml(e, dataInfo), dataInfo);
        }
    }
    return true;
}

// The record is returned with the reference from `new` still held, so whoever receives it is
// responsible for that reference.
ArmatureData* DataReaderHelper::decodeArmatureXml(const XMLElement* element) {
    auto* armatureData = new ArmatureData();
    armatureData->init();
    readText(armatureData->name, element, "name");
    for (const XMLElement* e = element->FirstChildElement("b"); e; e = e->NextSiblingElement("b")) {
        // addBoneData files the bone under its name, so decodeBoneXml has to set the name first.
        // The container takes its own reference, and the release then drops the one from `new`;
        // releasing earlier would destroy the bone before it was stored.
        BoneData* boneData = decodeBoneXml(e);
        armatureData->addBoneData(boneData);
        boneData->release();
    }
    return armatureData;
}

BoneData* DataReaderHelper::decodeBoneXml(const XMLElement* element) {
    auto* boneData = new BoneData();
    boneData->init();
    readText(boneData->name, element, "name");
    // Stays empty for a root bone, which decodeMovementXml takes to mean that its frames need no
    // conversion.
    readText(boneData->parentName, element, "parent");
    queryIntAttribute(element, "z", &boneData->zOrder);
    // Displays are appended in file order, and that order gives the index used by getDisplayData.
    for (const XMLElement* e = element->FirstChildElement("d"); e; e = e->NextSiblingElement("d")) {
        DisplayData* displayData = decodeBoneDisplayXml(e);
        boneData->addDisplayData(displayData);
        displayData->release();
    }
    return boneData;
}

DisplayData* DataReaderHelper::decodeBoneDisplayXml(const XMLElement* element) {
    // Only a readable, non-zero "isArmature" makes a nested armature; anything else falls back to
    // a sprite. The name goes into the shared base class field, so one read serves both kinds.
    int isArmature = 0;
    DisplayData* displayData = nullptr;
    if (queryIntAttribute(element, "isArmature", &isArmature) == 0 && isArmature != 0) {
        displayData = new ArmatureDisplayData();
    } else {
        displayData = new SpriteDisplayData();
    }
    readText(displayData->displayName, element, "name");
    return displayData;
}

// Returns null when no armature has the animation's name, and the caller must check for that
// before registering the result.
AnimationData* DataReaderHelper::decodeAnimationXml(const XMLElement* element, DataInfo* dataInfo) {
    const std::string name = textOf(element, "name");
    ArmatureData* armatureData = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!armatureData) {
        wren::log("%s: animation \"%s\" has no armature; skipped", dataInfo->filename.c_str(), name.c_str());
        return nullptr;
    }
    auto* animationData = new AnimationData();
    animationData->name = name;
    for (const XMLElement* e = element->FirstChildElement("mov"); e; e = e->NextSiblingElement("mov")) {
        MovementData* movementData = decodeMovementXml(e, armatureData, dataInfo);
        animationData->addMovement(movementData);
        movementData->release();
    }
    return animationData;
}

MovementData* DataReaderHelper::decodeMovementXml(const XMLElement* element, ArmatureData* armatureData,
                                                  DataInfo* dataInfo) {
    auto* movementData = new MovementData();
    readText(movementData->name, element, "name");
    queryIntAttribute(element, "dr", &movementData->duration);
    queryIntAttribute(element, "to", &movementData->durationTo);
    queryIntAttribute(element, "drTW", &movementData->durationTween);
    // Read through an int so that any non-zero number means looping. Without "lp" the movement
    // keeps its default, which is to loop.
    int loop = 0;
    if (queryIntAttribute(element, "lp", &loop) == 0) movementData->loop = loop != 0;
    readEasing(movementData->tweenEasing, element);

    for (const XMLElement* e = element->FirstChildElement("b"); e; e = e->NextSiblingElement("b")) {
        const std::string boneName = textOf(e, "name");
        // The first track for a bone wins; later ones with the same name are ignored. The parent
        // search below also stops at the first match, so both agree on which track counts.
        if (movementData->getMovementBoneData(boneName)) continue;
        BoneData* boneData = armatureData->getBoneData(boneName);
        // A track for a bone the armature does not have is dropped, since its parent could not be
        // determined.
        if (!boneData) continue;
        // The search covers the whole movement, so a parent may be listed after its child. It
        // yields the raw element rather than decoded data, because decoded parent frames have
        // already been moved into the space of their own parent. A parent without a track here
        // leaves this null, and the child's frames are not converted.
        const XMLElement* parentElement = nullptr;
        if (!boneData->parentName.empty()) {
            for (const XMLElement* p = element->FirstChildElement("b"); p; p = p->NextSiblingElement("b")) {
                if (textOf(p, "name") == boneData->parentName) {
                    parentElement = p;
                    break;
                }
            }
        }
        MovementBoneData* movementBoneData = decodeMovementBoneXml(e, parentElement, boneData, dataInfo);
        movementData->addMovementBoneData(movementBoneData);
        movementBoneData->release();
    }
    return movementData;
}

MovementBoneData* DataReaderHelper::decodeMovementBoneXml(const XMLElement* element, const XMLElement* parentElement,
                                                          BoneData* boneData, DataInfo* dataInfo) {
    auto* movementBoneData = new MovementBoneData();
    movementBoneData->init();
    queryFloatAttribute(element, "sc", &movementBoneData->scale);
    float delay = 0.0f;
    // A positive delay is shifted down by one while zero and negative ones are kept: 0.25 becomes
    // -0.75 and 1 becomes 0.
    if (queryFloatAttribute(element, "dl", &delay) == 0) movementBoneData->delay = delay > 0.0f ? delay - 1.0f : delay;
    readText(movementBoneData->name, element, "name");

    std::vector<const XMLElement*> parentFrames;
    if (parentElement) {
        for (const XMLElement* f = parentElement->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
            parentFrames.push_back(f);
        }
    }
    // The parent's key frame that covers the child's current time, found by walking
    // the parent's frames alongside.
    const XMLElement* parentFrame = nullptr;
    // The parent frame covers the times from parentStart up to, but not including, parentStart +
    // parentLength. With parent durations 5 and 10 and child durations 3, 4 and 8, the child
    // frames start at 0, 3 and 7: the first two use the parent's first frame, the third its
    // second, which covers 5 to 15. The index only moves forward, so both lists are walked once.
    long long parentStart = 0;
    long long parentLength = 0;
    size_t parentIndex = 0;
    long long totalDuration = 0;
    for (const XMLElement* f = element->FirstChildElement("f"); f; f = f->NextSiblingElement("f")) {
        if (parentElement) {
            // A null parentFrame forces the first step. Once the parent's frames run out the last
            // one stays in use, so a child track that is longer than its parent's is still
            // converted.
            while (parentIndex < parentFrames.size() &&
                   (!parentFrame || totalDuration < parentStart || totalDuration >= parentStart + parentLength)) {
                parentFrame = parentFrames[parentIndex];
                parentStart += parentLength;
                int length = 0;
                if (queryIntAttribute(parentFrame, "dr", &length) == 0) parentLength = length;
                ++parentIndex;
            }
        }
        FrameData* frameData = decodeFrameXml(f, parentFrame, boneData, dataInfo);
        // The frame's index is its start time, so it is taken before its own duration is added:
        // durations 3, 4 and 8 give indexes 0, 3 and 7 and a total of 15. The sum is 64 bits wide
        // so that large durations from the file cannot overflow it.
        frameData->frameIndex = clampedInt(totalDuration);
        totalDuration += frameData->duration;
        movementBoneData->duration = static_cast<float>(totalDuration);
        movementBoneData->addFrameData(frameData);
        frameData->release();
    }
    // Both calls come after the loop, so they are given the complete frame list, with skews
    // already relative to the parent and the total duration set.
    unwrapRotations(movementBoneData);
    appendClosingFrame(movementBoneData);
    return movementBoneData;
}

// Starts from FrameData's defaults and overwrites just what the element states, so a bare frame
// lasts 1, has scale 1 and tweens. `parentElement` may be null, in which case the pose stays as
// the file gives it.
FrameData* DataReaderHelper::decodeFrameXml(const XMLElement* element, const XMLElement* parentElement, BoneData*,
                                            DataInfo* dataInfo) {
    auto* frameData = new FrameData();
    readText(frameData->movementName, element, "mov");
    readText(frameData->eventName, element, "evt");
    readText(frameData->soundName, element, "sd");
    readText(frameData->soundEffectName, element, "sdE");
    queryBoolAttribute(element, "tweenFrame", &frameData->isTween);
    readPosition(*frameData, element, dataInfo);
    queryFloatAttribute(element, "cX", &frameData->scaleX);
    queryFloatAttribute(element, "cY", &frameData->scaleY);
    readSkews(*frameData, element);
    queryIntAttribute(element, "dr", &frameData->duration);
    queryIntAttribute(element, "dI", &frameData->displayIndex);
    queryIntAttribute(element, "z", &frameData->zOrder);
    queryFloatAttribute(element, "twR", &frameData->tweenRotate);
    int blend = 0;
    if (queryIntAttribute(element, "bd", &blend) == 0) frameData->blendFunc = blendMode(blend);
    if (const XMLElement* colour = element->FirstChildElement("colorTransform")) {
        // The four arrays run in the same order, a, r, g, b, so one index ties each name to its
        // channel. An offset of 10 with a multiplier of 50 gives about 137.5, stored as 137.
        // Results outside 0 to 255 are kept here and limited only by BaseData::getColor.
        int offsets[4] = {100, 100, 100, 100};
        int multipliers[4] = {0, 0, 0, 0};
        const char* offsetNames[4] = {"a", "r", "g", "b"};
        const char* multiplierNames[4] = {"aM", "rM", "gM", "bM"};
        int* channels[4] = {&frameData->a, &frameData->r, &frameData->g, &frameData->b};
        for (int i = 0; i < 4; ++i) {
            queryIntAttribute(colour, offsetNames[i], &offsets[i]);
            queryIntAttribute(colour, multiplierNames[i], &multipliers[i]);
            *channels[i] = clampedInt(multipliers[i] * 2.55 + offsets[i]);
        }
        // Without this flag BaseData::subtract would treat the frame as having no colour of its
        // own.
        frameData->isUseColorInfo = true;
    }
    readEasing(frameData->tweenEasing, element);

    // Comes last because it rewrites the pose read above. The parent goes through the same
    // readers, so both sides are in radians with Y upwards; its scale is not read and stays 1.
    if (parentElement) {
        BaseData parent;
        readPosition(parent, parentElement, dataInfo);
        readSkews(parent, parentElement);
        TransformHelp::transformFromParent(*frameData, parent);
    }
    return frameData;
}

TextureData* DataReaderHelper::decodeTextureXml(const XMLElement* element, DataInfo* dataInfo) {
    auto* textureData = new TextureData();
    textureData->init();
    readText(textureData->name, element, "name");
    float pivotX = 0.0f;
    float pivotY = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The size is needed as well because the file gives the pivot in the image's own units and the
    // record stores a fraction. Y is measured from the top in the file: height 100 and pivot 25
    // give 0.75. Requiring a size above zero also prevents a division by zero.
    const bool hasPivotX = queryFloatAttribute(element, newNames(dataInfo) ? "wren_pX" : "pX", &pivotX) == 0;
    const bool hasPivotY = queryFloatAttribute(element, newNames(dataInfo) ? "wren_pY" : "pY", &pivotY) == 0;
    const bool hasWidth = queryFloatAttribute(element, "width", &width) == 0;
    const bool hasHeight = queryFloatAttribute(element, "height", &height) == 0;
    // A pivot that cannot be worked out stays in the middle of the image.
    if (hasPivotX && hasWidth && width > 0.0f) textureData->pivotX = pivotX / width;
    if (hasPivotY && hasHeight && height > 0.0f) textureData->pivotY = (height - pivotY) / height;
    for (const XMLElement* e = element->FirstChildElement("con"); e; e = e->NextSiblingElement("con")) {
        ContourData* contourData = decodeContourXml(e);
        textureData->addContourData(contourData);
        contourData->release();
    }
    return textureData;
}

ContourData* DataReaderHelper::decodeContourXml(const XMLElement* element) {
    auto* contourData = new ContourData();
    contourData->init();
    for (const XMLElement* e = element->FirstChildElement("con_vt"); e; e = e->NextSiblingElement("con_vt")) {
        // A missing coordinate counts as 0. Y is negated as for frame positions, and the vertices
        // keep their file order.
        float x = 0.0f;
        float y = 0.0f;
        queryFloatAttribute(e, "x", &x);
        queryFloatAttribute(e, "y", &y);
        contourData->addVertex(wren::Vec2(x, -y));
    }
    return contourData;
}

}  // namespace wrenkit
