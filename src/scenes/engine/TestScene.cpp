/*
 * Draws one flat-coloured quad with no texture. The corners are worked out once, in init, from the
 * window size, so a later resize does not move them. Each draw passes the member quad and the
 * member command on by address, so both must outlive the renderer's use of them.
 */
#include "src/scenes/engine/TestScene.h"

#include "wren/base/Director.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/Renderer.h"

TestScene* TestScene::create() {
    auto* scene = new TestScene();
    if (!scene->init()) {
        scene->release();
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool TestScene::init() {
    if (!Scene::init()) return false;
    const wren::Size win = wren::Director::getInstance()->getWinSize();
    // A window of 800 x 600 gives x from 200 to 600 and y from 150 to 450.
    const float x0 = win.width / 4, x1 = win.width * 3 / 4;
    const float y0 = win.height / 4, y1 = win.height * 3 / 4;
    quad_.tl = {wren::Vec3(x0, y1, 0), kQuadColor, {0, 0}};
    quad_.bl = {wren::Vec3(x0, y0, 0), kQuadColor, {0, 1}};
    quad_.tr = {wren::Vec3(x1, y1, 0), kQuadColor, {1, 0}};
    quad_.br = {wren::Vec3(x1, y0, 0), kQuadColor, {1, 1}};
    return true;
}

void TestScene::draw(wren::Renderer* renderer, const wren::Mat4& transform, uint32_t) {
    // Colour only: the world-space colour program needs no texture.
    wren::GLProgramState* state = wren::GLProgramState::getOrCreateWithGLProgramName(
        wren::GLProgramCache::SHADER_NAME_POSITION_COLOR_NO_MVP);
    if (!renderer || !state) return;
    quadCommand_.init(getGlobalZOrder(), 0, state, wren::BlendFunc::ALPHA_NON_PREMULTIPLIED, &quad_, 1, transform);
    renderer->addCommand(&quadCommand_);
}
