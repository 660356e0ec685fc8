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

class HomeState;

// The home screen once the boot has opened it; null until then. A scene over the home
// base shows a player who has chosen a camp: where the boot asks a new player for one
// (a writable folder without the sample account), mankind is chosen as the camp
// choice's OK would choose it.
HomeState* homeOfReturningPlayer();
