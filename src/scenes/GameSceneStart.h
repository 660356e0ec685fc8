#pragma once

#include <memory>

class FrameClock;

struct SceneSetup;

class AppGame;

namespace wren {
class Node;
class Scene;
namespace ui {
class Widget;
}
}  // namespace wren

// What the catalog's scenes over the game's own start-up share: the application object
// starts the game, whose scene takes `stager` (an initialised node, scheduled for its
// updates, which stages the scene's content once the game has reached it). In
// fixed-step mode `clock` is made and becomes the engine's clock, so that a headless run
// of N frames draws the same picture every time; the stager keeps it and gives the
// engine its own clock back when it goes. Null when the game cannot start.
wren::Scene* startGameScene(wren::Node* stager, const SceneSetup& setup, std::unique_ptr<FrameClock>& clock);

// The sample game's boot, once the application has loaded the scripts (false before):
// the game's logic made, the texts' language set where one is given, and the asset
// update reported finished, for there is none to wait for: the boot runs the sample
// scripts and opens the home base.
bool bootSampleGame(const char* language = nullptr);

class HomeState;

// The home screen once the boot has opened it; null until then. A scene over the home
// base shows a player who has chosen a camp: where the boot asks a new player for one
// (a writable folder without the sample account), mankind is chosen as the camp
// choice's OK would choose it, by a player past the tutorial's first course.
HomeState* homeOfReturningPlayer();

// Once the home base is up (see homeOfReturningPlayer), does what an attack's transition
// does behind its closed doors: the home scene left, the opponent's base loaded, the
// battle preparation opened. True once it has done so.
bool openWarPreparation();

// The home's first entry puts the notice board over it, and the board's closing the
// login reward: each asked to close once (a screen closes over a few frames); true once
// neither is up. `asked` holds a bit a screen.
bool closeFirstNotices(AppGame* app, int& asked);

// A finger down and up on the widget's middle, as the platform hands touches over.
void tapWidgetCentre(const wren::ui::Widget* widget);
