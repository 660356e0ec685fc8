#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "Kestrel/src/common/IBase.h"

namespace kestrel {
class ImageNode;
}
namespace wren::ui {
class ImageView;
}

// The pictures of game things for the screens and the scene: icons cut out of the
// race's icon atlas (datafiles/texture/<race>_icon.xml) put on an image widget or on
// an image node of the engine layer, the large soldier pictures, and engine sprite
// frames shown on image nodes. One atlas is loaded at a time, the one of the race last
// asked for. The scripts' global "iconCtl". Main thread only.
class SceneIconMan : public virtual kestrel::IBase {
public:
    // An icon's rectangle in texture coordinates (0 to 1).
    struct Icon {
        float left = 0;
        float top = 0;
        float right = 0;
        float bottom = 0;
    };

    static SceneIconMan* instance();

    // The atlas file of a race ("mankind" 1, "orc" 2, "" for any other).
    static std::string atlasFile(int32_t race);

    // The icon (by its name's hash id) of the race (0 or below: the world's race) on
    // the widget; false, the widget unchanged, when the atlas has no such icon.
    bool setWidgetIcon(wren::ui::ImageView* widget, uint32_t id, int32_t race = 0);
    // The icon of the world's race on the node's six vertices, with the atlas picture.
    bool setImageNodeIcon(kestrel::ImageNode* node, uint32_t id);
    // datafiles/ui/solider_high/<folder>/<name>.png on the widget, whole. True.
    bool setSoldierPicture(wren::ui::ImageView* widget, const char* folder, const char* name);
    // The engine's sprite frame of that name (its sheet loaded when needed) on the
    // node; false without the node, the frame or its texture.
    bool appendAtWren(kestrel::ImageNode* node, std::string& frameName);

    // The icon and the atlas picture, loading the race's atlas when another is loaded;
    // null when there is none.
    const Icon* findIcon(uint32_t id, int32_t race);
    int32_t atlasRace() const { return atlasRace_; }
    const std::string& imagePath() const { return imagePath_; }
    size_t iconCount() const { return icons_.size(); }
    // How many times an atlas file was read.
    uint32_t atlasLoads() const { return atlasLoads_; }
    // Drops the atlas read: the next icon reads its race's atlas again. The atlas is
    // the one of a run of the game's data, and a later run may have other data.
    void forgetAtlas();

private:
    SceneIconMan() = default;
    void loadAtlas(int32_t race);

    int32_t atlasRace_ = 0;
    std::string imagePath_;
    std::map<uint32_t, Icon> icons_;
    uint32_t atlasLoads_ = 0;
};
