#include "src/scenes/engine/LayoutScene.h"

#include "wren/layout-readers/GUIReader.h"
#include "wren/ui/Widget.h"

LayoutScene* LayoutScene::create(bool binary) {
    auto* scene = new LayoutScene();
    if (!scene->initWithLayout(binary)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool LayoutScene::initWithLayout(bool binary) {
    if (!Scene::init()) return false;
    wrenkit::GUIReader* reader = wrenkit::GUIReader::getInstance();
    root_ = binary ? reader->createWidgetFromBinaryFile(kBinaryLayout) : reader->createWidgetFromJsonFile(kJsonLayout);
    if (!root_) return false;
    addChild(root_);
    return true;
}
