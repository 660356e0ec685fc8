/*
 * Shows how the Lua scripts see the game's classes. create runs initScripts, which starts the
 * engine layer and the script state, runs the script file, turns the string returned by
 * Bindings.check into squares and asks TroopVisitor for a soldier. That answer arrives in
 * onReceiveSoldier, which paints the last square, so the squares must exist first.
 */
#include "src/scenes/engine/BindingsScene.h"

#include <algorithm>
#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/script/ScriptSystem.h"
#include "src/script/GameBindings.h"
#include "wren/nodes/Layer.h"

namespace {

const wren::Color4B kMatched(40, 200, 60, 255);
const wren::Color4B kMismatched(220, 40, 40, 255);
const wren::Color4B kUnanswered(90, 90, 90, 255);

}  // namespace

BindingsScene* BindingsScene::create() {
    auto* scene = new BindingsScene();
    if (!scene->init() || !scene->initScripts()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool BindingsScene::initScripts() {
    // A layer that is already up is borrowed: ownsLayer_ stays false and the destructor leaves it
    // running.
    if (!kestrel::Kestrel::isCreated()) {
        if (!kestrel::Kestrel::create(kConfigFile)) return false;
        ownsLayer_ = true;
    }
    kestrel::ScriptSystem& scripts = kestrel::ScriptSystem::instance();
    if (!scripts.init()) return false;
    tolua_game_open(scripts.state());
    scripts.executeFile(kScriptFile);

    // One character per class the script checked, in its order: '1' when it matched.
    std::string results;
    if (scripts.getFunction("Bindings.check")) {
        scripts.call(0, 1);
        results = scripts.popString();
        scripts.endCall();
    }
    for (const char result : results) addSquare(result == '1');
    // The answer square is added last, because onReceiveSoldier paints squares_.back(). Without
    // Bindings.check it is the only square.
    wren::LayerColor* answer = addSquare(false);
    answer->setColor(wren::Color3B(kUnanswered.r, kUnanswered.g, kUnanswered.b));
    TroopVisitor::visitSoldier(this);
    return true;
}

wren::LayerColor* BindingsScene::addSquare(bool matched) {
    const int i = squareCount();
    wren::LayerColor* square = wren::LayerColor::create(matched ? kMatched : kMismatched, kSquareSize, kSquareSize);
    square->setPosition(squareX(i), squareY(i));
    addChild(square);
    squares_.push_back(square);
    return square;
}

void BindingsScene::onReceiveSoldier(uint32_t, int32_t level, int32_t count) {
    if (squares_.empty()) return;
    // Values outside a colour byte are held at its ends: 300 becomes 255 and -5 becomes 0.
    const auto channel = [](int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); };
    squares_.back()->setColor(wren::Color3B(0, channel(level), channel(count)));
}

BindingsScene::~BindingsScene() {
    kestrel::ScriptSystem::instance().shutdown();
    if (ownsLayer_) kestrel::Kestrel::destroy();
}
