#pragma once

#include <memory>

class FrameClock;

struct SceneSetup;

namespace wren {
class Node;
class Scene;
}  // namespace wren

// What the catalog's scenes over the game's own start-up share: the application object
// starts the game, whose scene takes `stager` (an initialised node, scheduled for its
// updates, which stages the scene's content once the game has reached it). In
// fixed-step mode `clock` is made and becomes the engine's clock, so that a headless run
// of N frames draws the same picture every time; the stager keeps it and gives the
// engine its own clock back when it goes. Null when the game cannot start.
wren::Scene* startGameScene(wren::Node* stager, const SceneSetup& setup, std::unique_ptr<FrameClock>& clock);
