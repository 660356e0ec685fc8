#include "wren/nodes/Scene.h"

namespace wren {

Scene* Scene::create() {
    auto* scene = new Scene();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool Scene::init() { return Node::init(); }

std::string Scene::getDescription() const { return formatString("<Scene | tag = %d>", tag_); }

}  // namespace wren
