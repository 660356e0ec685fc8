/*
 * Builds a node as large as the window, with a centred anchor point that is ignored for
 * positioning, and returns it autoreleased or null when initialisation fails.
 */
#include "wren/nodes/Scene.h"

#include "wren/base/Director.h"

namespace wren {

Scene::Scene() {
    ignoreAnchorPointForPosition_ = true;
    Node::setAnchorPoint(Vec2(0.5f, 0.5f));
}

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

std::string Scene::getDescription() const { return formatString("<Scene | tag = %d>", tag_); }

}  // namespace wren
