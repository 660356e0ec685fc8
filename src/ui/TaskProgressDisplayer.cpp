/*
 * Puts a lent progress bar and time label under a scene node, feeds them while a task runs, and
 * hangs an optional header at the bar's left end. Attaching to an object only works out a height
 * and hands over to attaching to its node. parent_ marks the attached state: it is set once a bar
 * was obtained, and both the header and the detaching do nothing without it. Bar and label go back
 * to the scene creator on detaching, while the header's two nodes belong to the displayer and wait
 * for the next task.
 */
#include "src/ui/TaskProgressDisplayer.h"

#include <cmath>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/scene/TransformUnit.h"
#include "Kestrel/src/script/LuaSupport.h"
#include "src/ui/FormatHelpers.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"
#include "src/world/SceneNodes.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/GameObject.h"
#include "src/world/visuals/SceneIconMan.h"

namespace {

constexpr const char* kDisplayerTag = "TaskProgressDisplayer";

// A square of the header's side centred on its origin, as two triangles.
kestrel::ref_ptr<kestrel::ImageNode> makeHeaderNode(kestrel::ISceneManager* scene, const char* name) {
    if (!scene) return nullptr;
    // Whatever createNode2D returns lives to the end of the statement, so node has its own
    // reference by then; a node of another kind casts to null and is dropped.
    kestrel::ref_ptr<kestrel::ImageNode> node =
        dynamic_cast<kestrel::ImageNode*>(scene->createNode2D(name, kestrel::Node2D::KIND_IMAGE).get());
    if (!node) return nullptr;
    // A side of 0.3 gives corners 0.15 either side of the origin. The two triangles share the
    // diagonal from (-h, h) to (h, -h).
    const float h = TaskProgressDisplayer::kHeaderSide / 2.0f;
    const kestrel::Vector2F corners[6] = {{-h, h}, {h, h}, {h, -h}, {-h, h}, {h, -h}, {-h, -h}};
    // The six slots have to exist before the loop writes positions 0 to 5.
    node->resizeVertex(6);
    for (int i = 0; i < 6; ++i) node->setVertexPos(corners[i], i);
    return node;
}

// The scene the node is in, else the layer's.
kestrel::ISceneManager* sceneOf(kestrel::Node2D* node) {
    return node->getSceneManager() ? node->getSceneManager() : kestrel::Kestrel::sceneMgr();
}

}  // namespace

TaskProgressDisplayer::TaskProgressDisplayer() = default;

// The task scripts keep the displayers they were lent.
TaskProgressDisplayer::~TaskProgressDisplayer() { kestrel::forgetScriptOwnership(this); }

void TaskProgressDisplayer::attachToObject(GameObject* object) {
    kestrel::Node2D* parent = object ? object->node() : nullptr;
    if (!parent) return;
    // Above the building's top, and at least a little above its node.
    const kestrel::RectF& box = object->box();
    float y = std::fabs(box.rb.y - parent->getWorldTransform().origin().y);
    // The minimum is added, not substituted: a height of 0.1 becomes 0.5, while 0.5 stays as it
    // is.
    if (y < kLowestBar) y += kLowestBar;
    attachToNode(parent, {0.0f, y});
}

void TaskProgressDisplayer::attachToNode(kestrel::Node2D* parent, const kestrel::Vector2F& offset) {
    SceneCreator* creator = GameWorld::instance().sceneCreator();
    if (!parent || !creator) return;
    bar_ = creator->attachProgressBar(parent, offset);
    if (!bar_) return;
    bar_->setPercent(0.0f);
    bar_->notifyTransformChanged();
    // The label is asked for under the bar's parent, not under the bar, so the bar's centre serves
    // as its position. A missing label is allowed: the bar then runs without the time.
    timeText_ = creator->takeTextNode(kTimeTextPool, parent);
    if (timeText_) {
        timeText_->setText(std::string());
        timeText_->setPosition(bar_->getCenter());
        timeText_->notifyTransformChanged();
    }
    // Set last: a fresh displayer that got no bar stays detached, and newHeader and detach leave
    // it alone.
    parent_ = parent;
}

void TaskProgressDisplayer::notifyTaskRunning(uint32_t seconds, float fraction) {
    if (bar_) {
        // NaN is not above 1 and also fails the test for 0 or more, so it takes the second branch
        // and shows an empty bar; 1.2 shows a full one.
        if (fraction > 1.0f) {
            kestrel::Logger::instance()->warn(kDisplayerTag, "notifyTaskRunning pro > 1.0f. ");
            fraction = 1.0f;
        } else if (!(fraction >= 0.0f)) {
            kestrel::Logger::instance()->warn(kDisplayerTag, "notifyTaskRunning pro < 0.0f. ");
            fraction = 0.0f;
        }
        bar_->setPercent(fraction);
    }
    if (timeText_) {
        const std::string left = formatTimeSpan(static_cast<int>(seconds));
        // An empty result keeps the time shown before.
        if (!left.empty()) timeText_->setText(left);
    }
}

void TaskProgressDisplayer::newHeader(uint32_t iconId) {
    if (iconId == 0 || !parent_ || !bar_) return;
    // With a bar centred on (0, 1) and sized 1 by 0.2, the header goes to x = 0 - (0.5 + 0.2) =
    // -0.7 and y = 1 + 0.1 = 1.1.
    const kestrel::Vector2F& centre = bar_->getCenter();
    const kestrel::Vector2F& size = bar_->getSize();
    // The top of the bar's left end, a little further left.
    placeHeader(parent_.get(), {centre.x - (size.x * 0.5f + kHeaderGap), centre.y + size.y * 0.5f}, iconId);
}

void TaskProgressDisplayer::placeHeader(kestrel::Node2D* parent, const kestrel::Vector2F& position, uint32_t iconId) {
    SceneIconMan* icons = SceneIconMan::instance();
    // The icon is a child of the background, so moving the background's translate unit moves both.
    // A kept background only needs hanging under the new parent; its picture and unit were set
    // when it was made.
    if (headerBg_) {
        if (headerBg_->getParent() != parent) parent->addChild(headerBg_.get());
    } else {
        headerBg_ = makeHeaderNode(sceneOf(parent), "taskheader");
        if (!headerBg_) return;
        headerBg_->setLayer(RL_SKY1);
        headerUnit_ = headerBg_->addTransformUnit(kestrel::TU_TRANSLATE);
        parent->addChild(headerBg_.get());
        icons->setImageNodeIcon(headerBg_.get(), kestrel::HashString(kHeaderIcon).id());
    }
    if (!icon_) {
        icon_ = makeHeaderNode(sceneOf(parent), "taskicon");
        if (!icon_) return;
    }
    // detach takes the icon off the background, so a kept icon is put back here.
    if (icon_->getParent() != headerBg_.get()) headerBg_->addChild(icon_.get());
    // An id the atlas lacks shows no icon rather than the last task's.
    icon_->setVisible(icons->setImageNodeIcon(icon_.get(), iconId));
    if (headerUnit_) headerUnit_->setTranslate(position);
}

void TaskProgressDisplayer::detach() {
    if (!parent_) return;
    if (SceneCreator* creator = GameWorld::instance().sceneCreator()) {
        // The bar is handed back by its parent, not by the bar itself, so parent_ must last until
        // after this call.
        creator->detachProgressBar(parent_.get());
        if (timeText_) creator->returnTextNode(kTimeTextPool, timeText_.get());
    }
    // Dropped so that a late notifyTaskRunning cannot write into nodes the pool may have lent to
    // another building.
    bar_ = nullptr;
    timeText_ = nullptr;
    detachFromParent(icon_.get());
    detachFromParent(headerBg_.get());
    parent_ = nullptr;
}
