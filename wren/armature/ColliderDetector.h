#pragma once

#include <vector>

#include "wren/armature/Datas.h"
#include "wren/base/Ref.h"
#include "wren/base/Vector.h"
#include "wren/math/Mat4.h"
#include "wren/math/Vec2.h"

namespace wrenkit {

class Bone;

// One collision outline and its points as last placed by its detector.
class ColliderBody : public wren::Ref {
public:
    explicit ColliderBody(ContourData* contourData);
    ~ColliderBody() override;

    ContourData* getContourData() const { return contourData_; }
    // One point per vertex of the outline; (0, 0) until the first update.
    virtual const std::vector<wren::Vec2>& getCalculatedVertexList() const { return calculatedVertexList_; }

private:
    friend class ColliderDetector;

    std::vector<wren::Vec2> calculatedVertexList_;
    ContourData* contourData_ = nullptr;
};

// The collision outlines of a skin's image. While its skin is the bone's current
// display the detector is active and its bodies follow the bone, for hit tests and
// debug drawing; an inactive detector leaves them where they were.
class ColliderDetector : public wren::Ref {
public:
    static ColliderDetector* create();
    static ColliderDetector* create(Bone* bone);

    virtual bool init();
    virtual bool init(Bone* bone);

    void addContour(ContourData* contourData);
    void addContourDataList(const wren::Vector<ContourData*>& contourDataList);

    void setActive(bool active);
    bool getActive() const { return active_; }
    // Every body's points become its outline's vertices through `transform`.
    void updateTransform(const wren::Mat4& transform);

    const wren::Vector<ColliderBody*>& getColliderBodyList() const { return colliderBodyList_; }
    virtual void setBone(Bone* bone) { bone_ = bone; }
    virtual Bone* getBone() const { return bone_; }

protected:
    ColliderDetector() = default;

private:
    wren::Vector<ColliderBody*> colliderBodyList_;
    Bone* bone_ = nullptr;
    bool active_ = false;
};

}  // namespace wrenkit
