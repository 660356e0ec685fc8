#pragma once

#include <string>
#include <vector>

#include "wren/armature/NamedRefTable.h"
#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/math/AffineTransform.h"
#include "wren/math/BlendFunc.h"
#include "wren/math/Color.h"
#include "wren/math/Vec2.h"

// The static records of skeletal animation, as the file decoders build them and the
// armature nodes read them. Angles are radians, positions points after the file's
// content scale, times frames. Containers hold one reference to each record.

namespace wrenkit {

enum DisplayType {
    SPRITE_DISPLAY = 0,
    ARMATURE_DISPLAY = 1,
    PARTICLE_DISPLAY = 2,
    NO_DISPLAY = 3,
};

// `to` minus `from`, kept within int's range: colour channels and frame indexes come
// from files and may lie anywhere in it.
int clampedDifference(int to, int from);

// The transform and colour of a bone's rest pose, a key frame or a skin. The bone's
// rotation is carried in the two skews. Colour channels are plain ints: differences
// between two records may be negative.
class BaseData : public wren::Ref {
public:
    static BaseData* create();

    virtual void copy(const BaseData* other);
    // This record becomes `to` minus `from`. With `limit`, each skew difference is
    // brought once into [-pi, pi] so that a tween turns the short way; the
    // tweenRotate of `to` then adds whole turns.
    virtual void subtract(const BaseData* from, const BaseData* to, bool limit);
    virtual void setColor(const wren::Color4B& color);
    virtual wren::Color4B getColor() const;

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f;
    float skewY = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenRotate = 0.0f;
    bool isUseColorInfo = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

// One thing a bone can show.
class DisplayData : public wren::Ref {
public:
    static DisplayData* create();

    virtual void copy(const DisplayData* other);

    int displayType = NO_DISPLAY;
    std::string displayName;
};

// An image by sprite-frame name, placed by `skinData` relative to its bone.
class SpriteDisplayData : public DisplayData {
public:
    static SpriteDisplayData* create();
    SpriteDisplayData() { displayType = SPRITE_DISPLAY; }

    void copy(const DisplayData* other) override;

    BaseData skinData;
};

// A nested armature, by armature name.
class ArmatureDisplayData : public DisplayData {
public:
    static ArmatureDisplayData* create();
    ArmatureDisplayData() { displayType = ARMATURE_DISPLAY; }
};

// A particle system, by the path of its description file.
class ParticleDisplayData : public DisplayData {
public:
    static ParticleDisplayData* create();
    ParticleDisplayData() { displayType = PARTICLE_DISPLAY; }
};

// A bone of a skeleton: its rest pose, its parent by name and what it can show.
class BoneData : public BaseData {
public:
    static BoneData* create();

    virtual bool init() { return true; }
    void addDisplayData(DisplayData* displayData) { displayDataList.pushBack(displayData); }
    // Null past the end.
    DisplayData* getDisplayData(int index) const { return displayDataList.at(index); }

    std::string name;
    std::string parentName;
    wren::Vector<DisplayData*> displayDataList;
    wren::AffineTransform boneDataTransform;
};

// One skeleton: its bones by name, in the order they were added.
class ArmatureData : public wren::Ref {
public:
    static ArmatureData* create();

    bool init() { return true; }
    void addBoneData(BoneData* boneData) { boneDataDic.insert(boneData->name, boneData); }
    BoneData* getBoneData(const std::string& boneName) const { return boneDataDic.at(boneName); }

    std::string name;
    NamedRefTable<BoneData> boneDataDic;
    float dataVersion = 0.1f;
};

// One key frame of one bone.
class FrameData : public BaseData {
public:
    static FrameData* create();
    ~FrameData() override;

    // Also carries the interval fields (duration, display, easing with its own copy
    // of the parameters, blend, tween flag) when `other` is a key frame; the frame
    // index and the texts stay.
    void copy(const BaseData* other) override;
    void setEasingParams(const float* params, int count);

    int frameIndex = 0;
    int duration = 1;
    int tweenEasing = 0;
    int easingParamCount = 0;
    float* easingParams = nullptr;
    bool isTween = true;
    int displayIndex = 0;
    wren::BlendFunc blendFunc = wren::BlendFunc::ALPHA_NON_PREMULTIPLIED;
    std::string eventName;
    std::string movementName;
    std::string soundName;
    std::string soundEffectName;
};

// The key frames of one bone in one movement.
class MovementBoneData : public wren::Ref {
public:
    static MovementBoneData* create();

    bool init() { return true; }
    void addFrameData(FrameData* frameData) { frameList.pushBack(frameData); }
    FrameData* getFrameData(int index) const { return frameList.at(index); }

    float delay = 0.0f;
    float scale = 1.0f;
    float duration = 0.0f;
    std::string name;
    wren::Vector<FrameData*> frameList;
};

// One clip of a skeleton.
class MovementData : public wren::Ref {
public:
    static MovementData* create();

    void addMovementBoneData(MovementBoneData* data) { movBoneDataDic.insert(data->name, data); }
    MovementBoneData* getMovementBoneData(const std::string& boneName) const { return movBoneDataDic.at(boneName); }

    std::string name;
    int duration = 0;
    float scale = 1.0f;
    int durationTo = 0;
    int durationTween = 0;
    bool loop = true;
    int tweenEasing = 0;
    NamedRefTable<MovementBoneData> movBoneDataDic;
};

// The clips of one skeleton (named as its armature).
class AnimationData : public wren::Ref {
public:
    static AnimationData* create();

    // A repeated name replaces the clip but is listed again.
    void addMovement(MovementData* movementData);
    MovementData* getMovement(const std::string& movementName) const { return movementDataDic.at(movementName); }
    ssize_t getMovementCount() const { return static_cast<ssize_t>(movementNames.size()); }

    std::string name;
    NamedRefTable<MovementData> movementDataDic;
    std::vector<std::string> movementNames;
};

// A collision outline of an image.
class ContourData : public wren::Ref {
public:
    static ContourData* create();

    bool init() { return true; }
    void addVertex(const wren::Vec2& vertex) { vertexList.push_back(vertex); }

    std::vector<wren::Vec2> vertexList;
};

// One image used by skins: its size, pivot and collision outlines.
class TextureData : public wren::Ref {
public:
    static TextureData* create();

    bool init() { return true; }
    void addContourData(ContourData* contourData) { contourDataList.pushBack(contourData); }
    ContourData* getContourData(int index) const { return contourDataList.at(index); }

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    wren::Vector<ContourData*> contourDataList;
};

}  // namespace wrenkit
