/*
 * Holds a display node, its data record and its collider detector together for one decorative
 * display, replacing each through a retaining setter.
 */
#include "wren/armature/DecorativeDisplay.h"

#include "wren/armature/ColliderDetector.h"
#include "wren/armature/Datas.h"
#include "wren/nodes/Node.h"

namespace wrenkit {

DecorativeDisplay* DecorativeDisplay::create() {
    auto* display = new DecorativeDisplay();
    display->init();
    display->autorelease();
    return display;
}

// Gives back the references that the setters took, so the three objects may outlive this one if
// others still hold them.
DecorativeDisplay::~DecorativeDisplay() {
    wren::safeRelease(display_);
    wren::safeRelease(displayData_);
    wren::safeRelease(colliderDetector_);
}

void DecorativeDisplay::setDisplay(wren::Node* display) { wren::assignRetained(display_, display); }

void DecorativeDisplay::setDisplayData(DisplayData* data) { wren::assignRetained(displayData_, data); }

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector) {
    wren::assignRetained(colliderDetector_, detector);
}

}  // namespace wrenkit
