/*
 * Moves the flush of the layer's render from the director's hook into a custom command of the
 * render queue. Creation empties the hook if it holds that render, each draw queues the command,
 * and destruction fills the hook again.
 */
#include "src/scenes/battle/LayerOverlay.h"

#include "Kestrel/src/scene/SceneManager.h"
#include "Kestrel/src/scene/WrenRender.h"
#include "src/scenes/KestrelScene.h"
#include "wren/base/Director.h"
#include "wren/renderer/Renderer.h"

namespace {

kestrel::WrenRender* layerRender() {
    kestrel::SceneManager* manager = KestrelScene::layerScene();
    return manager ? manager->mainRender() : nullptr;
}

}  // namespace

LayerOverlay* LayerOverlay::create() {
    auto* node = new LayerOverlay();
    if (!node->init()) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    // Drawn once a frame, here only.
    wren::Director* director = wren::Director::getInstance();
    if (kestrel::WrenRender* render = layerRender(); render && director->getCustomRender() == render) {
        director->setCustomRender(nullptr);
    }
    return node;
}

LayerOverlay::~LayerOverlay() {
    wren::Director* director = wren::Director::getInstance();
    // An occupied hook is left as it is, so a render set by others in the meantime stays.
    if (kestrel::WrenRender* render = layerRender(); render && !director->getCustomRender()) {
        director->setCustomRender(render);
    }
}

void LayerOverlay::draw(wren::Renderer* renderer, const wren::Mat4&, uint32_t) {
    if (!renderer || !layerRender()) return;
    // The queue is given the command's address, so it lives in the node and not on the stack.
    command_.init(getGlobalZOrder());
    // The layer may go before the queue is drawn: looked up again then.
    command_.func = [] {
        if (kestrel::WrenRender* render = layerRender()) render->flush();
    };
    renderer->addCommand(&command_);
}
