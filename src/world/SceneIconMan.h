#pragma once

// The scene's icons, standing in until they arrive: published to the scripts, with
// nothing to offer yet.
class SceneIconMan {
public:
    static SceneIconMan* instance();

private:
    SceneIconMan() = default;
};
