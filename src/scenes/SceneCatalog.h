#pragma once

#include <string>
#include <vector>

namespace wren {
class Scene;
}

// What a scene of the catalog is told when it is made.
struct SceneSetup {
    // Advance exactly one 60th of a second per frame (off-screen runs), so that the
    // same number of frames always draws the same picture.
    bool fixedStep = false;
    // A replay's speed (--speed).
    int speed = 1;
};

// The scenes the program can show instead of the game (`--scene NAME`): one scene
// per visible capability of the engine, for people and screenshot tests.
class SceneCatalog {
public:
    struct Entry {
        const char* name;
        // One line for --help.
        const char* summary;
        // Null when the scene cannot be made (a missing file, a failed init).
        wren::Scene* (*create)(const SceneSetup& setup);
        // The scene is the game's own: started, and handed to the director, by the
        // application object, which also shuts it down.
        bool startsGame = false;
    };

    // No scene: the program starts the game.
    static constexpr const char* kDefaultScene = "";

    static const std::vector<Entry>& entries();
    // Null for a name the catalog does not have.
    static const Entry* find(const std::string& name);
    // "demo, quad, empty, ...", in catalog order.
    static std::string names();
};
