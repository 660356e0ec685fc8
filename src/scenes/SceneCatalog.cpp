/*
 * Ties scene names to the functions that make the scenes. A table built on first use holds the
 * rows; find picks one by name, names lists them, and the caller then runs the row's create with a
 * SceneSetup. No scene is made before that call. The makers below fit classes with differing
 * create arguments to the one signature the table stores, while rows marked as starting the game
 * point straight at a class's function, which takes the whole setup.
 */
#include "src/scenes/SceneCatalog.h"

#include "src/scenes/KestrelScene.h"
#include "src/scenes/battle/BattleScene.h"
#include "src/scenes/battle/DefendScene.h"
#include "src/scenes/battle/EmbattleScene.h"
#include "src/scenes/battle/ReplayScene.h"
#include "src/scenes/battle/WorldMapScene.h"
#include "src/scenes/engine/ArmatureScene.h"
#include "src/scenes/engine/BindingsScene.h"
#include "src/scenes/engine/DemoScene.h"
#include "src/scenes/engine/EffectsScene.h"
#include "src/scenes/engine/LayoutScene.h"
#include "src/scenes/engine/ListsScene.h"
#include "src/scenes/engine/ParticlesScene.h"
#include "src/scenes/engine/ScriptScene.h"
#include "src/scenes/engine/TestScene.h"
#include "src/scenes/engine/TextScene.h"
#include "src/scenes/engine/WidgetsScene.h"
#include "src/scenes/homebase/BaseDragScene.h"
#include "src/scenes/homebase/BaseScene.h"
#include "src/scenes/homebase/BuildingWindowScene.h"
#include "src/scenes/homebase/RoutesScene.h"
#include "src/scenes/homebase/ShellListsScene.h"
#include "src/scenes/homebase/VisualsScene.h"
#include "src/scenes/screens/CampChoiceScene.h"
#include "src/scenes/screens/ChatScene.h"
#include "src/scenes/screens/DialogsScene.h"
#include "src/scenes/screens/GuildCastleScene.h"
#include "src/scenes/screens/MailScene.h"
#include "src/scenes/screens/ProfileScene.h"
#include "src/scenes/screens/ShopScene.h"
#include "src/scenes/screens/TrainingScene.h"
#include "src/scenes/screens/TutorialRouteScene.h"
#include "src/scenes/screens/TutorialScene.h"
#include "wren/nodes/Scene.h"

namespace {

// The table stores plain function pointers of one type, so a create that takes a bool needs a
// wrapper like this. Turning the result into a wren::Scene* needs the full class definition, which
// is why each scene's header is included above. A null result passes through unchanged and tells
// the caller that the scene could not be made.
wren::Scene* makeDemo(const SceneSetup& setup) { return DemoScene::create(setup.fixedStep); }
// The unnamed parameter marks a scene that takes no settings: asking for fixed steps or a speed
// changes nothing in what its create is given.
wren::Scene* makeQuad(const SceneSetup&) { return TestScene::create(); }
wren::Scene* makeParticles(const SceneSetup& setup) { return ParticlesScene::create(setup.fixedStep); }
// The engine's bare scene with nothing added, so it needs no class of its own.
wren::Scene* makeEmpty(const SceneSetup&) { return wren::Scene::create(); }
wren::Scene* makeScript(const SceneSetup& setup) { return ScriptScene::create(setup.fixedStep); }
wren::Scene* makeBindings(const SceneSetup&) { return BindingsScene::create(); }
wren::Scene* makeText(const SceneSetup&) { return TextScene::create(); }
wren::Scene* makeWidgets(const SceneSetup&) { return WidgetsScene::create(); }
wren::Scene* makeLists(const SceneSetup&) { return ListsScene::create(); }
// The engine layer is started inside this call, before the scene is on stage. When the layer or
// the sample node fails, it has been taken down again by the time null comes back.
wren::Scene* makeKestrel(const SceneSetup& setup) { return KestrelScene::create(setup.fixedStep); }
wren::Scene* makeEffects(const SceneSetup& setup) { return EffectsScene::create(setup.fixedStep); }
// This maker and the next share a class, and the flag picks which kind of layout file is read. The
// choice belongs to the row's name and not to the setup.
wren::Scene* makeLayout(const SceneSetup&) { return LayoutScene::create(false); }
wren::Scene* makeLayoutBinary(const SceneSetup&) { return LayoutScene::create(true); }
wren::Scene* makeArmature(const SceneSetup& setup) { return ArmatureScene::create(setup.fixedStep); }
wren::Scene* makeBase(const SceneSetup& setup) { return BaseScene::create(setup.fixedStep); }
wren::Scene* makeBaseDrag(const SceneSetup& setup) { return BaseDragScene::create(setup.fixedStep); }
wren::Scene* makeVisuals(const SceneSetup& setup) { return VisualsScene::create(setup.fixedStep); }
wren::Scene* makeShellLists(const SceneSetup& setup) { return ShellListsScene::create(setup.fixedStep); }
// With fixed steps each frame runs one 60 ms battle tick. Without them frame time is saved up, so
// at 60 frames a second the first tick comes on the fourth frame (66.7 ms). The scene asks the
// program to stop when the battle is over, so a run of it ends by itself.
wren::Scene* makeBattle(const SceneSetup& setup) { return BattleScene::create(setup.fixedStep); }
wren::Scene* makeBuildingWindow(const SceneSetup& setup) { return BuildingWindowScene::create(setup.fixedStep); }
wren::Scene* makeRoutes(const SceneSetup& setup) { return RoutesScene::create(setup.fixedStep); }
// The one maker here that hands on the speed as well; the value goes through unchanged, and is 1
// when the setup was left at its defaults.
wren::Scene* makeReplay(const SceneSetup& setup) { return ReplayScene::create(setup.fixedStep, setup.speed); }

}  // namespace

// The table is a local static: it is built once, on the first call, and later calls return the
// same vector. It is const, so its rows never move and pointers to them stay good while the
// program runs. Row order is the order names() prints. A row that leaves out the fourth value gets
// startsGame false; a scene that starts the game through startGameScene must say true, as nothing
// here checks the flag against what its create does. One class may serve several rows, as
// ChatScene does for chat and rankings.
const std::vector<SceneCatalog::Entry>& SceneCatalog::entries() {
    // One row per scene; a new scene adds its row here.
    static const std::vector<Entry> table = {
        {"demo", "a ship from a sprite sheet under an eased move", makeDemo},
        {"quad", "the renderer's test quad", makeQuad},
        {"empty", "nothing but the clear colour", makeEmpty},
        {"script", "the sample script: modules, JSON, a timer ticking squares, one caught error", makeScript},
        {"bindings", "the game's bound classes checked by a script, a square each, and a visitor the script answers",
         makeBindings},
        {"particles", "a fountain and bursts of sparks from particle files, with their sounds and music", makeParticles},
        {"text", "labels: TrueType outlined, shadowed and glowing, bitmap font, char map, system font, frame rate",
         makeText},
        {"widgets", "a panel of widgets: clipping, buttons, check box, slider, bar, scale-9 image", makeWidgets},
        {"lists", "text input and scrolling: a scrolled list, a page view, a carousel, a typed text field", makeLists},
        {"kestrel", "the engine layer's own scene: sprite, image, progress bar and text from a node file", makeKestrel},
        {"effects", "the engine layer's effects: a bullet flying to its target, bursts of sparks at both ends", makeEffects},
        {"layout", "the sample screen read from its layout file", makeLayout},
        {"layout-binary", "the sample screen read from its binary layout file", makeLayoutBinary},
        {"armature", "the sample armature from its file, playing its idle movement", makeArmature},
        {"base", "the sample home base: the race's ground and tile grid with buildings built by the scripts; tap, drag, "
                 "pinch or wheel", makeBase},
        {"base-drag", "the sample home base under a finger: a tower tapped, its buttons, then dragged onto the town hall",
         makeBaseDrag},
        {"visuals", "the sample base in a fight: a tower's range, a hit-point bar, a ruin, a tombstone, a bullet",
         makeVisuals},
        {"shell-lists", "the shell's widgets over the sample base: the troop strip, a list after an animated removal, "
         "the town hall's task bar",
         makeShellLists},
        {"dialogs", "the game's start-up, then the prompt's notice and two tips over the closed curtain and a message box",
         DialogsScene::create, true},
        {"profile", "the game's start-up, then the player's profile: statistics, and the VIP bar at 50 of 100 points",
         ProfileScene::create, true},
        {"camp-choice", "the game's start-up, then a new player's camp choice: through the preface, mankind chosen",
         CampChoiceScene::create, true},
                {"battle",
         "the sample mixed battle run headless, agents and shots as marks on the grid; a digest a tick to "
         "battle-digests.txt, the final one printed at the end",
         makeBattle},
        {"building-window", "the sample base's town hall in its information window, asked to upgrade with too few "
         "crystals: the cost in red",
         makeBuildingWindow},
        {"replay", "a battle of four air-ship routes, fought and saved once, replayed from its video on the replay "
         "screen after its countdown, its speed button set to --speed 1, 2 or 4, the guild drop's marker and the "
         "far ship's arrow shown; a digest a tick to "
         "replay-digests.txt, the result panel and the outcome printed at the recorded clock",
         makeReplay},
        {"routes", "the sample home base with an air-ship route drawn over it in dashes, its ship flying it",
         makeRoutes},
        {"guild-castle", "the game's start-up, then the guild castle on the sample guild with the chairman's menu open "
         "over an elder's row",
         GuildCastleScene::create, true},
        {"worldmap", "the game's start-up, then the sample home's world-map button and an enemy town tapped: its "
         "dialog beside it, the energy button's flames", WorldMapScene::create, true},
        {"shop", "the game's start-up, then the shop over the sample base on the defence category: the tower grey at "
         "its limit with its price in red, and the position bar",
         ShopScene::create, true},
        {"mail", "the game's start-up, then the mail box on its battle reports, the first one opened into its detail",
         MailScene::create, true},
        {"chat", "the game's start-up, then the chat's tab touched on the home base: the panel up on the camp channel, "
         "the player's own message orange at the top", ChatScene::createChat, true},
        {"rankings", "the game's start-up, then the ranking screen over the home base on the camp contest: the score "
         "bar, the winner's mark, both camps' contributors and the countdown", ChatScene::createRankings, true},
        {"training", "the game's start-up, then the sample training field's window from the bar's train button: "
         "two units queued with the first one's progress, the types its level does not open in grey",
         TrainingScene::create, true},
        {"defend", "the game's start-up, then the sample live defence on the battle screen: the countdown, the "
         "battle clock to its end, the result panel with its stars flown in, and the battle's video saved",
         DefendScene::create, true},
        {"embattle", "the game's start-up, then the battle preparation over the sample opponent: the first war team "
         "chosen and its route dragged, the flag at its end with the confirm button glowing",
         EmbattleScene::create, true},
        {"tutorial", "the game's start-up as a new player, then the tutorial's short course: the preface tapped "
         "through, the advisor's dialog slid in from the left over the cover",
         TutorialScene::create, true},
        {"tutorial-route", "the game's start-up, then the tutorial's attack part on the battle preparation over the "
         "sample opponent: the first war team tapped where the arrow points, and the hand drawing a route, a streak "
         "under it",
         TutorialRouteScene::create, true},
    };
    return table;
}

// The whole name must match, case included: "layout" does not find "layout-binary". Names should
// stay unique, since the first match wins and a later row with the same name could not be reached.
const SceneCatalog::Entry* SceneCatalog::find(const std::string& name) {
    // The loop variable has to be a reference: its address is returned, and the address of a copy
    // would dangle as soon as the loop moved on.
    for (const Entry& entry : entries()) {
        // `name` is a std::string, so this compares the characters and not the pointers.
        if (name == entry.name) return &entry;
    }
    return nullptr;
}

std::string SceneCatalog::names() {
    std::string out;
    for (const Entry& entry : entries()) {
        // The separator goes in front of each name but the first, which leaves none at the end:
        // "demo", then "demo, quad", then "demo, quad, empty". The test relies on the first row's
        // name not being empty.
        if (!out.empty()) out += ", ";
        out += entry.name;
    }
    return out;
}
