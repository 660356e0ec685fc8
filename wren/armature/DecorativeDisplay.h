#pragma once

#include "wren/base/Ref.h"

namespace wren {
class Node;
}

namespace wrenkit {

class ColliderDetector;
class DisplayData;

// One entry of a bone's display list: the node that shows it, what it was made from
// and, for images with outlines, their collider detector. Holds a reference to each.
class DecorativeDisplay : public wren::Ref {
public:
    static DecorativeDisplay* create();
    ~DecorativeDisplay() override;

    virtual bool init() { return true; }

    virtual void setDisplay(wren::Node* display);
    virtual wren::Node* getDisplay() const { return display_; }
    virtual void setDisplayData(DisplayData* data);
    virtual DisplayData* getDisplayData() const { return displayData_; }
    virtual void setColliderDetector(ColliderDetector* detector);
    virtual ColliderDetector* getColliderDetector() const { return colliderDetector_; }

protected:
    DecorativeDisplay() = default;

private:
    wren::Node* display_ = nullptr;
    DisplayData* displayData_ = nullptr;
    ColliderDetector* colliderDetector_ = nullptr;
};

}  // namespace wrenkit
