#include "src/scenes/engine/LayoutScene.h"

#include "wren/base/Director.h"
#include "wren/layout-readers/GUIReader.h"
#include "wren/platform/GLView.h"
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
    // The screen stands in the design it was laid out for, stretched over the whole
    // window as the game stretches its own (the root takes the file's design size).
    const wren::Size design = root_->getContentSize();
    if (wren::GLView* view = wren::Director::getInstance()->getOpenGLView(); view && design.width > 0 && design.height > 0) {
        view->setDesignResolutionSize(design.width, design.height, wren::ResolutionPolicy::EXACT_FIT);
    }
    return true;
}
