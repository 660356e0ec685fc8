/*
 * Puts pictures on widgets and scene nodes by choosing which part of a texture they show. Both
 * icon setters go through findIcon, which reads a race's atlas when that race is not the one held,
 * and then apply the rectangle found. Rectangles are kept as fractions of the atlas size, so a
 * widget turns them back into pixels of the loaded texture, while a node takes them directly as
 * texture coordinates. Soldier pictures and engine sprite frames do not use the atlas at all.
 */
#include "src/world/visuals/SceneIconMan.h"

#include <cstdio>

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/TextureSurface.h"
#include "src/world/GameWorld.h"
#include "src/world/MapSeralizer.h"
#include "wren/nodes/Sprite.h"
#include "wren/nodes/SpriteFrame.h"
#include "wren/platform/FileUtils.h"
#include "wren/renderer/Texture2D.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/WidgetLookup.h"

namespace {

// The six corners of a quad as two triangles, from its rectangle.
void setQuadTexCoords(kestrel::ImageNode& node, float left, float top, float right, float bottom) {
    // The top-left and bottom-right corners appear twice because both triangles share that
    // diagonal. The order has to match that of the node's vertex positions.
    const kestrel::Vector2F uv[6] = {{left, top}, {right, top}, {right, bottom}, {left, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 6; ++i) node.setVertexUV(uv[i], i);
}

// A picture file on the widget; the texture of its sprite, or null.
wren::Texture2D* loadWidgetPicture(wren::ui::ImageView* widget, const std::string& file, wren::Sprite*& sprite) {
    // A picture is a part of its file, never stretched by its edges: a scale-9 image
    // would show the whole file.
    widget->setScale9Enabled(false);
    widget->loadTexture(file, wren::ui::Widget::TextureResType::LOCAL);
    // The cast gives null when the widget draws with something other than a plain sprite; callers
    // may use sprite only when the returned texture is not null.
    sprite = dynamic_cast<wren::Sprite*>(widget->getVirtualRenderer());
    return sprite ? sprite->getTexture() : nullptr;
}

}  // namespace

SceneIconMan* SceneIconMan::instance() {
    static SceneIconMan icons;
    return &icons;
}

std::string SceneIconMan::atlasFile(int32_t race) {
    return std::string("datafiles/texture/") + MapSeralizer::raceFolder(race) + "_icon.xml";
}

// The old icons go first, so a failed load leaves the map empty: lookups then find nothing, and
// the next one tries the file again. The load count rises before the file is opened and so
// includes failed attempts.
void SceneIconMan::loadAtlas(int32_t race) {
    icons_.clear();
    ++atlasLoads_;
    kestrel::XmlFile file;
    if (!file.load(atlasFile(race))) return;
    const pugi::xml_node atlas = file.document().child("TextureAtlas");
    // A missing size reads as 0. The test below is written as a negated "greater than" so that NaN
    // is refused along with zero and negative sizes.
    const double width = atlas.attribute("width").as_double(0.0);
    const double height = atlas.attribute("height").as_double(0.0);
    // The atlas arrives with the data files: a size that divides nothing loads nothing.
    if (!(width > 0.0) || !(height > 0.0)) return;
    imagePath_ = wren::FileUtils::getInstance()->checkedDataFilePath(atlas.attribute("imagePath").as_string(), "icon atlas");
    for (const pugi::xml_node& icon : atlas.children()) {
        if (icon.type() != pugi::node_element) continue;
        const double x = icon.attribute("x").as_int(0);
        const double y = icon.attribute("y").as_int(0);
        const double w = icon.attribute("w").as_int(0);
        const double h = icon.attribute("h").as_int(0);
        // In an atlas of 1024 by 512, an icon at x 256, y 128 of 64 by 64 becomes left 0.25, top
        // 0.25, right 0.3125, bottom 0.375. When two entries share a name's hash id, the first one
        // stays.
        icons_.try_emplace(kestrel::HashString(icon.attribute("n").as_string()).id(),
                           Icon{static_cast<float>(x / width), static_cast<float>(y / height),
                                static_cast<float>(x / width + w / width), static_cast<float>(y / height + h / height)});
    }
    // Recorded only once the icons are in, so a load that stopped early does not claim the new
    // race.
    atlasRace_ = race;
}

void SceneIconMan::forgetAtlas() {
    icons_.clear();
    imagePath_.clear();
    atlasRace_ = 0;
}

// The race is resolved before the comparison, so 0 and the world's own race share one atlas. The
// pointer returned lies inside icons_ and holds only until the next loadAtlas or forgetAtlas;
// callers must not keep it.
const SceneIconMan::Icon* SceneIconMan::findIcon(uint32_t id, int32_t race) {
    if (race <= 0) race = GameWorld::instance().race();
    if (icons_.empty() || race != atlasRace_) loadAtlas(race);
    const auto found = icons_.find(id);
    return found == icons_.end() ? nullptr : &found->second;
}

bool SceneIconMan::setWidgetIcon(wren::ui::ImageView* widget, uint32_t id, int32_t race) {
    const Icon* icon = widget ? findIcon(id, race) : nullptr;
    if (!icon || imagePath_.empty()) return false;
    // A copy, because the pointer would dangle if the atlas were dropped or replaced while the
    // picture loads.
    const Icon shown = *icon;
    wren::Sprite* sprite = nullptr;
    wren::Texture2D* texture = loadWidgetPicture(widget, imagePath_, sprite);
    // The icon exists, so the answer is still true; there is just no texture to cut it from.
    if (!texture) return true;
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    // With left 0.25 and right 0.3125, a texture 1024 pixels wide gives x 256 and width 64; one
    // 512 wide gives 128 and 32.
    sprite->setTextureRect(
        wren::Rect(shown.left * w, shown.top * h, (shown.right - shown.left) * w, (shown.bottom - shown.top) * h));
    return true;
}

bool SceneIconMan::setImageNodeIcon(kestrel::ImageNode* node, uint32_t id) {
    const Icon* icon = node ? findIcon(id, GameWorld::instance().race()) : nullptr;
    if (!icon) return false;
    setQuadTexCoords(*node, icon->left, icon->top, icon->right, icon->bottom);
    // Without an atlas picture the node keeps its texture, though its coordinates have already
    // changed.
    if (!imagePath_.empty()) node->setTexture(kestrel::HashString(imagePath_));
    return true;
}

bool SceneIconMan::setSoldierPicture(wren::ui::ImageView* widget, const char* folder, const char* name) {
    if (!widget) return true;
    char path[128];
    // A null folder or name counts as empty text, and a path longer than 127 characters is cut to
    // fit the buffer.
    std::snprintf(path, sizeof path, "datafiles/ui/solider_high/%s/%s.png", folder ? folder : "", name ? name : "");
    // The folder and the name come from the data tables: the picture stays among the
    // data files.
    const std::string file = wren::FileUtils::getInstance()->checkedDataFilePath(path, "soldier picture");
    if (file.empty()) return true;
    wren::Sprite* sprite = nullptr;
    if (wren::Texture2D* texture = loadWidgetPicture(widget, file, sprite)) {
        sprite->setTextureRect(wren::Rect(0, 0, static_cast<float>(texture->getPixelsWide()),
                                          static_cast<float>(texture->getPixelsHigh())));
    }
    return true;
}

bool SceneIconMan::appendAtWren(kestrel::ImageNode* node, std::string& frameName) {
    wren::SpriteFrame* frame = wren::ui::loadSpriteFrameOnDemand(frameName.c_str());
    if (!frame || !node) return false;
    wren::Texture2D* texture = frame->getTexture();
    if (!texture) return false;
    kestrel::ITextureSurface* surface = node->getTexture();
    // A picture of the texture manager is shared with every node showing that file:
    // the frame gets a surface of its own instead.
    if (!surface || surface->getName().str() != kestrel::TextureSurface::kEngineName) {
        // The raw pointer is used after this reference ends, so the code relies on the node
        // holding the surface from setTexture on.
        kestrel::ref_ptr<kestrel::ITextureSurface> wrapper = new kestrel::TextureSurface();
        node->setTexture(wrapper.get());
        surface = wrapper.get();
    }
    // A surface already named kEngineName is kept and only given the new texture.
    surface->attachTexture(texture);
    // The frame's rectangle in pixels, as texture coordinates.
    const wren::Rect& r = frame->getRectInPixels();
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    // A texture without size would mean dividing by zero; the node then keeps its earlier
    // coordinates. Otherwise, a frame at x 50, 100 wide, in a 200-pixel texture spans 0.25 to
    // 0.75.
    if (w > 0.0f && h > 0.0f) {
        setQuadTexCoords(*node, r.origin.x / w, r.origin.y / h, (r.origin.x + r.size.width) / w,
                         (r.origin.y + r.size.height) / h);
    }
    return true;
}
