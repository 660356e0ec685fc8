/*
 * Builds the reusable pieces of the scene from the world configuration and lends them out. load()
 * must come first: it sets scene_, without which the helpers create nothing, and makes the nodes
 * hidden or not yet attached. setRaceScene() then puts up the background and tile grid, while the
 * build and show methods rewrite existing meshes in place, turning map cells into scene vertices
 * through layCell() and layQuad(). Progress bars, hit point bars and text nodes are taken from
 * pools and handed back. clear() releases the nodes and pools and must come between two loads.
 */
#include "src/world/SceneCreator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/MathUtil.h"
#include "Kestrel/src/scene/ISceneCamera.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/scene/TextureMan.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/BuildingMap.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneNodes.h"
#include "src/world/WorldConstants.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/visuals/BloodbarController.h"
#include "src/world/visuals/LightGrounndController.h"
#include "src/world/visuals/TombstoneController.h"
#include "wren/platform/FileUtils.h"

namespace {

constexpr const char* kSceneTag = "kestrel";
constexpr int32_t kLightGroundZ = 101;
constexpr int32_t kSplineZ = 1000;

// The six corners of a quad as two triangles, and their texture coordinates.
const kestrel::Vector2F kQuadUVs[6] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};

// This counter and the next last for the whole run and clear() does not reset them, so nodes made
// after a reload do not reuse the ids of earlier ones.
int32_t& textNodeCounter() {
    static int32_t counter = 0;
    return counter;
}

int32_t& splineNodeCounter() {
    static int32_t counter = 0;
    return counter;
}

// A file name found in the configuration, or empty when it would leave the data files.
std::string checkedFile(const char* name, const char* what) {
    // A missing attribute arrives as null. Callers read the empty result as no file: makeImage()
    // leaves its node untextured and loadToolNodes() skips the tool.
    if (!name || !*name) return std::string();
    return wren::FileUtils::getInstance()->checkedDataFilePath(name, what);
}

// Writes the map-unit square [low, high] (two corners) as two triangles from `index`.
void layQuad(kestrel::ImageNode& node, int32_t index, const kestrel::Vector2F& low, const kestrel::Vector2F& high) {
    // Each corner is transformed by itself, so the square may come out slanted in the scene. The
    // triangles 0-1-2 and 0-2-3 share the diagonal from low to high, in the order of kQuadUVs:
    // c[1] gets (0, 1) and c[3] gets (1, 0). Callers size the mesh first, as six vertices from
    // index are written.
    kestrel::Vector2F c[4] = {low, {low.x, high.y}, high, {high.x, low.y}};
    for (kestrel::Vector2F& p : c) mapToSceneMatrix().transformVector2D(p);
    const kestrel::Vector2F corners[6] = {c[0], c[1], c[2], c[0], c[2], c[3]};
    for (int i = 0; i < 6; ++i) node.setVertex(corners[i], kQuadUVs[i], index + i);
}

// The quad of cell (i, j): half a map unit wide, centred on (i / 2, j / 2).
void layCell(kestrel::ImageNode& node, int32_t index, int32_t i, int32_t j) {
    // Cell (3, 4) is centred on (1.5, 2) and covers (1.25, 1.75) to (1.75, 2.25), so neighbouring
    // cells meet without a gap.
    const float x = static_cast<float>(i) * 0.5f;
    const float y = static_cast<float>(j) * 0.5f;
    layQuad(node, index, {x - 0.25f, y - 0.25f}, {x + 0.25f, y + 0.25f});
}

// A pool's count from the configuration: none below 0, at most kMaxPoolNodes.
int32_t poolCount(const pugi::xml_node& element, int32_t fallback) {
    // The fallback stands in only for a missing "num". With a fallback of 1, no attribute gives 1,
    // while "-3" gives 0.
    const int32_t num = element.attribute("num").as_int(fallback);
    if (num > SceneCreator::kMaxPoolNodes) {
        kestrel::Logger::instance()->warn(kSceneTag, "world set up: %s num %d cut to %d", element.name(), num,
                                          SceneCreator::kMaxPoolNodes);
        return SceneCreator::kMaxPoolNodes;
    }
    return num < 0 ? 0 : num;
}

// A pixel rectangle "left, top, right, bottom" over the texture's size, as the six
// texture coordinates of a quad; a texture size of 0 gives 0.
void texCoords(const char* text, const kestrel::Vector2F& texSize, kestrel::Vector2F out[6]) {
    // Numbers that are missing or unreadable stay 0. "0, 0, 64, 16" on a 128 x 32 texture gives u
    // from 0 to 0.5 and v from 0 to 0.5. The corners run left-top, right-top, right-bottom, which
    // is not the order of kQuadUVs.
    float l = 0, t = 0, r = 0, b = 0;
    if (text) std::sscanf(text, "%f , %f , %f , %f", &l, &t, &r, &b);
    const auto u = [&](float v) { return texSize.x != 0.0f ? v / texSize.x : 0.0f; };
    const auto v = [&](float w) { return texSize.y != 0.0f ? w / texSize.y : 0.0f; };
    const kestrel::Vector2F uv[6] = {{u(l), v(t)}, {u(r), v(t)}, {u(r), v(b)}, {u(l), v(t)}, {u(r), v(b)}, {u(l), v(b)}};
    for (int i = 0; i < 6; ++i) out[i] = uv[i];
}

}  // namespace

SceneCreator::SceneCreator() {
    // Indexing creates an empty pool for types 0 to 2, so textPoolSize() answers 0 for them even
    // before a load, and -1 for a type without a pool.
    for (int32_t type = 0; type < 3; ++type) textPools_[type];
}

SceneCreator::~SceneCreator() { clear(); }

kestrel::ref_ptr<kestrel::ImageNode> SceneCreator::makeImage(const char* id, const std::string& texture) {
    kestrel::ISceneManager* scene = scene_;
    if (!scene) return nullptr;
    // The node that createNode2D() returns lives until the end of this statement, long enough for
    // the new reference to take hold. A node of another class casts to null and is let go.
    kestrel::ref_ptr<kestrel::ImageNode> node =
        dynamic_cast<kestrel::ImageNode*>(scene->createNode2D(id, kestrel::Node2D::KIND_IMAGE).get());
    // An empty name still yields a node, only without a texture; the tile grid relies on this, as
    // setRaceScene() gives it its texture later.
    if (node && !texture.empty()) node->setTexture(kestrel::HashString(texture));
    return node;
}

void SceneCreator::load(const pugi::xml_node& scene, kestrel::ISceneManager* manager) {
    // Set before the helpers run, because each of them reads scene_ and gives up when it is null.
    // Pools and tools_ are appended to, so a second load without clear() would pile new nodes on
    // the old ones.
    scene_ = manager;
    loadCamera(scene.child("Camera"));
    if (const pugi::xml_node tools = scene.child("ToolNode")) loadToolNodes(tools);

    rootName_ = scene.attribute("root").value();
    backgroundFile_ = checkedFile(scene.child("Background").attribute("file").as_string(nullptr), "world background");
    // The texture manager is used only when there is a scene. The two race backgrounds are then
    // fetched up front and held until clear().
    kestrel::TextureMan* textures = scene_ ? kestrel::TextureMan::instance() : nullptr;
    if (textures) {
        raceBackgrounds_[0] = textures->getTexture(kMankindBackground);
        raceBackgrounds_[1] = textures->getTexture(kOrcBackground);
    }

    if (const pugi::xml_node bar = scene.child("BuildingProBar")) loadBars(bar, false);
    for (const pugi::xml_node& bar : scene.child("BloodBar").children()) {
        // children() also walks comments and text in the configuration, so only elements are
        // taken.
        if (bar.type() == pugi::node_element) loadBars(bar, true);
    }
    for (const pugi::xml_node& pool : scene.child("TextList").children()) {
        if (pool.type() == pugi::node_element) loadTextPool(pool);
    }

    if (const pugi::xml_node sizes = scene.child("BloorbarConfig")) {
        barSizes_[0] = kestrel::Vector2F();
        barSizes_[0].fromStr(sizes.attribute("building").as_string(nullptr));
        // Soldiers use the building's bar size unless "solider" is given. Index 0 is for buildings
        // and 1 for soldiers.
        barSizes_[1] = barSizes_[0];
        if (const char* solider = sizes.attribute("solider").as_string(nullptr)) barSizes_[1].fromStr(solider);
        BloodbarController::instance()->setBarSize(0, barSizes_[0]);
        BloodbarController::instance()->setBarSize(1, barSizes_[1]);
    }
    if (const pugi::xml_node tombstones = scene.child("TombstoneArrary")) TombstoneController::instance()->load(tombstones);
    routeLine_.reset();
    // The element is copied into a document of its own, so it stays readable after the
    // configuration is freed.
    if (const pugi::xml_node route = scene.child("RouteLine")) routeLine_.append_copy(route);
}

void SceneCreator::loadCamera(const pugi::xml_node& element) {
    // Only a missing element is logged; the rest of the load goes on with the camera as it was.
    if (!element) {
        kestrel::Logger::instance()->error(kSceneTag, "world set up fail: not find camera config data.");
        return;
    }
    kestrel::ISceneManager* scene = scene_;
    kestrel::ISceneCamera* camera = scene ? scene->getCamera() : nullptr;
    if (!camera) return;
    float v[3] = {0, 0, 0};
    // Without a "position" the eye stays where it is. One that is cut short, such as "5,6", leaves
    // the remaining numbers at 0.
    if (const char* position = element.attribute("position").as_string(nullptr)) {
        std::sscanf(position, "%f,%f,%f", &v[0], &v[1], &v[2]);
        camera->setEye(v[0], v[1], v[2]);
    }
    if (const char* target = element.attribute("target").as_string(nullptr)) {
        // Zeroed again, or a short target would inherit numbers from the position read above.
        v[0] = v[1] = v[2] = 0;
        std::sscanf(target, "%f,%f,%f", &v[0], &v[1], &v[2]);
        camera->setTarget(v[0], v[1], v[2]);
    }
    // Unlike eye and target, the field of view is always set, to 90 when the attribute is missing.
    camera->setFov(element.attribute("fov").as_float(90.0f));
}

void SceneCreator::loadToolNodes(const pugi::xml_node& tools) {
    kestrel::ISceneManager* scene = scene_;
    kestrel::Node2D* root = scene_ ? scene_->rootNode() : nullptr;
    // Most pieces are hung on the root as they are made, so without a root none is created.
    if (!scene || !root) return;
    kestrel::Logger* log = kestrel::Logger::instance();

    const pugi::xml_node light = tools.child("LightGround");
    if (const char* image = light.attribute("image").as_string(nullptr)) {
        // The mesh stays unbuilt here; buildLightGround() fills it from the building map.
        if ((lightGround_ = makeImage("LightGround", checkedFile(image, "world light ground")))) {
            lightGround_->setVisible(false);
            lightGround_->setLayer(RL_SCENE_FLOOR);
            lightGround_->setZ(kLightGroundZ);
            root->addChild(lightGround_.get());
            log->info(kSceneTag, "create light ground node ok.");
        }
    }

    // The grid needs no configuration of its own. It is not attached yet: setRaceScene() adds it
    // to the root with the race's texture.
    if ((tileGrid_ = makeImage("titlecell", std::string()))) buildTileGrid();

    const pugi::xml_node circle = tools.child("TowerCircle");
    if (const char* image = circle.attribute("image").as_string(nullptr)) {
        angleStep_ = circle.attribute("detla_angle").as_int(kDefaultAngleStep);
        if (angleStep_ <= 0) {
            // A step of 0 or less would never get round the circle.
            log->warn(kSceneTag, "world set up: tower circle step %d taken as %d", angleStep_, kDefaultAngleStep);
            angleStep_ = kDefaultAngleStep;
        }
        if ((towerCircle_ = makeImage("TowerCircle", checkedFile(image, "world tower circle")))) {
            // One triangle per step makes 360 / step triangles of three vertices, hence 1080 /
            // step. A step of 10 gives 36 triangles and 108 vertices. buildTowerCircle() walks
            // with the same step, so the two must change together.
            towerCircle_->resizeVertex(1080 / angleStep_);
            towerCircle_->setVisible(false);
            towerCircle_->setZ(0);
            towerCircle_->setLayer(RL_EDIT_BUILDING);
            // Moving the circle goes through this unit, so the mesh can stay built around (0, 0).
            towerCircleUnit_ = towerCircle_->addTransformUnit(kestrel::TU_TRANSLATE);
            root->addChild(towerCircle_.get());
            log->info(kSceneTag, "create tower circle node ok.");
        }
    }

    const pugi::xml_node arrow = tools.child("QuadArrow");
    if (const char* image = arrow.attribute("image").as_string(nullptr)) {
        if ((quadArrow_ = makeImage("QuadArrow", checkedFile(image, "world quad arrow")))) {
            quadArrow_->resizeVertex(kQuadArrowVertices);
            // The texture holds four pictures side by side, one per arrow: arrow 1 takes u from
            // 0.25 to 0.5. Only the texture coordinates are fixed here; showQuadArrow() sets the
            // positions, with the same numbering of 6 * k + i.
            for (int k = 0; k < 4; ++k) {
                const float ul = static_cast<float>(k) / 4.0f;
                const float ur = static_cast<float>(k + 1) / 4.0f;
                const kestrel::Vector2F uv[6] = {{ul, 1}, {ul, 0}, {ur, 0}, {ul, 1}, {ur, 0}, {ur, 1}};
                for (int i = 0; i < 6; ++i) quadArrow_->setVertexUV(uv[i], 6 * k + i);
            }
            quadArrowUnit_ = quadArrow_->addTransformUnit(kestrel::TU_TRANSLATE);
            // The arrows are not added to the root, since showQuadArrow() hangs them on the node
            // they belong to.
            quadArrow_->setLayer(RL_BUILDING);
            quadArrow_->setZ(0);
            log->info(kSceneTag, "create quad arrow node ok.");
        }
    }

    const pugi::xml_node floor = tools.child("BuildingFloor");
    if (const char* image = floor.attribute("image").as_string(nullptr)) {
        if ((buildingFloor_ = makeImage("BuildingFloor", checkedFile(image, "world building floor")))) {
            buildingFloor_->setZ(floor.attribute("z").as_int(0));
            buildingFloor_->setVisible(false);
            buildingFloor_->setLayer(RL_EDIT_BUILDING);
            root->addChild(buildingFloor_.get());
            log->info(kSceneTag, "create building floor node ok.");
        }
    }

    for (const pugi::xml_node& tool : tools.child("tools").children()) {
        if (tool.type() != pugi::node_element) continue;
        const std::string file = checkedFile(tool.attribute("file").as_string(nullptr), "world tool node");
        // A tool without a usable file is left out, and toolNode() will then not find it.
        if (file.empty()) continue;
        if (kestrel::ref_ptr<kestrel::Node2D> node = scene->createNode2D(file)) tools_.push_back(node);
    }
}

void SceneCreator::buildTileGrid() {
    // 5 x 5 tiles of 8 x 8 cells each.
    tileGrid_->resizeVertex(kTileGridVertices);
    for (int r = 0; r < 5; ++r) {
        for (int k = 0; k < 5; ++k) {
            // A tile is 4 map units wide, 8 cells of half a unit. The start at -0.25 is the outer
            // edge of cell (0, 0), which is centred on 0. Tile r 1, k 2 begins at (3.75, 7.75) and
            // writes vertices 42 to 47 of the 150.
            const kestrel::Vector2F low(-0.25f + 4.0f * static_cast<float>(r), -0.25f + 4.0f * static_cast<float>(k));
            layQuad(*tileGrid_, 30 * r + 6 * k, low, {low.x + 4.0f, low.y + 4.0f});
        }
    }
}

void SceneCreator::loadBars(const pugi::xml_node& element, bool hitPoints) {
    kestrel::ISceneManager* scene = scene_;
    if (!scene) return;
    const pugi::xml_node back = element.child("BackTexCoord");
    const pugi::xml_node front = element.child("ProgressTexCoord");
    // Both texture rectangles are required; without either, the whole pool is skipped, with a
    // warning.
    if (!back || !front) {
        kestrel::Logger::instance()->warn(kSceneTag, "world set up: %s without its texture coordinates",
                                          element.name());
        return;
    }
    const std::string id = element.attribute("id").value();
    const int32_t num = poolCount(element, 1);
    kestrel::Vector2F size;
    size.fromStr(element.attribute("size").as_string(nullptr));
    kestrel::Vector2F texSize;
    texSize.fromStr(element.attribute("texSize").as_string(nullptr));
    const std::string image = checkedFile(element.attribute("image").as_string(nullptr), "world bar");

    // The first bar is set up in full and serves as the model for the rest, so its settings must
    // be complete before the copies are made.
    kestrel::ref_ptr<kestrel::ProgressNode> prototype =
        dynamic_cast<kestrel::ProgressNode*>(scene->createNode2D(id, kestrel::Node2D::KIND_PROGRESS).get());
    if (!prototype) return;
    prototype->setLayer(RL_SKY1);
    prototype->setSize(size);
    if (!image.empty()) {
        prototype->setBackTexture(kestrel::HashString(image));
        prototype->setBarTexture(kestrel::HashString(image));
    }
    kestrel::Vector2F backUV[6];
    kestrel::Vector2F frontUV[6];
    texCoords(back.attribute("value").as_string(nullptr), texSize, backUV);
    texCoords(front.attribute("value").as_string(nullptr), texSize, frontUV);
    for (int i = 0; i < 6; ++i) {
        prototype->setBackTexCoord(i, backUV[i]);
        prototype->setBarTexCoord(i, frontUV[i]);
    }
    // Hidden before copying, so that bars wait in the pool out of sight.
    prototype->setVisible(false);

    std::vector<kestrel::ref_ptr<kestrel::ProgressNode>> bars;
    // The count starts at 1 because the prototype is itself one of the bars. A "num" of 4 makes
    // three copies, and 0 still leaves one bar.
    for (int32_t i = 1; i < num; ++i) {
        kestrel::ref_ptr<kestrel::ProgressNode> copy =
            dynamic_cast<kestrel::ProgressNode*>(scene->createNode2D(id, kestrel::Node2D::KIND_PROGRESS).get());
        if (copy && prototype->copyTo(copy.get())) bars.push_back(copy);
    }
    bars.push_back(prototype);
    for (const auto& bar : bars) {
        // Hit point bars go into two lists: hitPointBars_ keeps a reference to each one, in use or
        // not, and freeHitPointBars_ holds those that can be lent. Progress bars need only the
        // free list, as attachedBars_ holds them while in use.
        if (hitPoints) {
            hitPointBars_.push_back(bar);
            freeHitPointBars_.push_back(bar);
        } else {
            freeBars_.push_back(bar);
        }
    }
}

void SceneCreator::loadTextPool(const pugi::xml_node& element) {
    kestrel::ISceneManager* scene = scene_;
    if (!scene) return;
    const int32_t type = element.attribute("type").as_int(0);
    const std::string font = checkedFile(element.attribute("font").as_string(nullptr), "world text font");
    kestrel::ColorI colour = kestrel::ColorI::White;
    if (const char* text = element.attribute("color").as_string(nullptr)) colour.fromStr(text);
    const float size = element.attribute("size").as_float(12.0f);
    const bool shadow = element.attribute("shadow").as_bool(false);
    const int32_t num = poolCount(element, 0);
    // Indexing creates the pool for a type beyond 0 to 2, and two elements with the same type fill
    // one pool together.
    std::vector<kestrel::ref_ptr<kestrel::StaticTextNode>>& pool = textPools_[type];
    for (int32_t i = 0; i < num; ++i) {
        const std::string id = "textnode_" + std::to_string(textNodeCounter()++);
        kestrel::ref_ptr<kestrel::StaticTextNode> node =
            dynamic_cast<kestrel::StaticTextNode*>(scene->createNode2D(id, kestrel::Node2D::KIND_TEXT).get());
        // A node that cannot be made is passed over, so the pool may end up smaller than "num".
        if (!node) continue;
        node->setFontName(font, true);
        node->setFontSize(size);
        node->setColor(colour);
        node->setVisible(false);
        if (shadow) node->setEnableShadow(true);
        pool.push_back(node);
    }
}

void SceneCreator::clear() {
    // The nodes are taken off their parents before the references are dropped; otherwise the
    // parents would keep them alive and on screen.
    for (kestrel::Node2D* node : {static_cast<kestrel::Node2D*>(background_.get()),
                                  static_cast<kestrel::Node2D*>(lightGround_.get()),
                                  static_cast<kestrel::Node2D*>(towerCircle_.get()),
                                  static_cast<kestrel::Node2D*>(buildingFloor_.get()),
                                  static_cast<kestrel::Node2D*>(quadArrow_.get()),
                                  static_cast<kestrel::Node2D*>(tileGrid_.get())}) {
        detachFromParent(node);
    }
    background_ = nullptr;
    lightGround_ = nullptr;
    towerCircle_ = nullptr;
    buildingFloor_ = nullptr;
    quadArrow_ = nullptr;
    tileGrid_ = nullptr;
    // These units belong to nodes that have just been let go, so they must not be used again. The
    // setters test them for null.
    towerCircleUnit_ = nullptr;
    quadArrowUnit_ = nullptr;
    for (auto& [node, bar] : attachedBars_) detachFromParent(bar.get());
    attachedBars_.clear();
    freeBars_.clear();
    // Goes over the full list and not the free one, so that bars still lent out are taken off
    // their parents too.
    for (const auto& bar : hitPointBars_) detachFromParent(bar.get());
    hitPointBars_.clear();
    freeHitPointBars_.clear();
    textPools_.clear();
    // Brings back the three empty pools the constructor made, so the object answers as a new one
    // would.
    for (int32_t type = 0; type < 3; ++type) textPools_[type];
    tools_.clear();
    raceBackgrounds_[0] = nullptr;
    raceBackgrounds_[1] = nullptr;
    TombstoneController::instance()->clear();
    LightGrounndController::instance()->forget();
    routeLine_.reset();
    raceName_.clear();
    backgroundFile_.clear();
    angleStep_ = kDefaultAngleStep;
    // From here the methods that create nodes do nothing until the next load() sets a scene.
    scene_ = nullptr;
}

// ---- the race scene ------------------------------------------------------------------

void SceneCreator::setRaceScene(const std::string& raceName) {
    // The name is kept even when there is no scene to show it in.
    raceName_ = raceName;
    kestrel::ISceneManager* scene = scene_;
    kestrel::Node2D* root = scene_ ? scene_->rootNode() : nullptr;
    if (!scene || !root) return;
    // The background is made once and then reused: a change of race only switches its animation
    // and its visible child.
    if (!background_ && !backgroundFile_.empty()) {
        if ((background_ = scene->createNode2D(backgroundFile_))) {
            background_->setLayer(RL_BACKGROUND);
            background_->setZ(0);
        }
    }
    if (background_) {
        const kestrel::RectF box = background_->worldBox(true);
        // The play area is the background less 2.5 percent on each side. A box from 0 to 400 gives
        // 10 to 390.
        const float dx = (box.rb.x - box.lt.x) * 0.025f;
        const float dy = (box.rb.y - box.lt.y) * 0.025f;
        playArea_ = kestrel::RectF(box.lt.x + dx, box.lt.y + dy, box.rb.x - dx, box.rb.y - dy);
        root->addChild(background_.get());
        if (auto* sprite = dynamic_cast<kestrel::SpriteNode*>(background_.get())) sprite->setAnimation(raceName);
        // Each child belongs to one state of the background, so all are hidden first and only the
        // one whose id is the race name is shown. A name without such a child leaves them all
        // hidden.
        for (const auto& child : background_->children()) child->setVisible(false);
        if (kestrel::Node2D* shown = background_->findChildById(kestrel::HashString(raceName), false)) {
            shown->setVisible(true);
            shown->resetTransformChanged();
        }
    }
    if (tileGrid_) {
        tileGrid_->setColor(raceName == "mankind" ? kestrel::ColorI(255, 255, 255, 190)
                                                  : kestrel::ColorI(220, 220, 220, 140));
        // The race name is part of the file name: "mankind" leads to
        // datafiles/texture/mankindt.png.
        tileGrid_->setTexture(kestrel::HashString("datafiles/texture/" + raceName + "t.png"));
        tileGrid_->setLayer(RL_BACKGROUND);
        tileGrid_->setZ(1);
        root->addChild(tileGrid_.get());
    }
}

// The nodes are only taken off the root and stay held here, so setRaceScene() can put them back
// without loading them again.
void SceneCreator::hideRaceScene() {
    detachFromParent(tileGrid_.get());
    detachFromParent(background_.get());
}

// ---- light ground, tower circle, arrows and floor --------------------------------------

kestrel::ImageNode* SceneCreator::buildLightGround() {
    const BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    // Without a building centre the mesh is returned as it was last built.
    return buildings ? buildLightGround(buildings->map()) : lightGround_.get();
}

// Rebuilds the mesh with a quad for each map cell that has an occupied neighbour. Visibility is
// left alone, so the caller shows the node.
kestrel::ImageNode* SceneCreator::buildLightGround(const BuildingMap& map) {
    if (!lightGround_) return nullptr;
    // Counted first, so the mesh is sized once.
    int32_t cells = 0;
    for (int32_t i = 0; i < kMapSize.x; ++i) {
        for (int32_t j = 0; j < kMapSize.y; ++j) cells += map.hasOccupiedNeighbour(i, j) ? 1 : 0;
    }
    lightGround_->resizeVertex(cells * 6);
    int32_t index = 0;
    for (int32_t i = 0; i < kMapSize.x; ++i) {
        for (int32_t j = 0; j < kMapSize.y; ++j) {
            // Must be the same test as in the count above, or the quads written would not match
            // the size of the mesh.
            if (!map.hasOccupiedNeighbour(i, j)) continue;
            layCell(*lightGround_, index, i, j);
            index += 6;
        }
    }
    return lightGround_.get();
}

void SceneCreator::hideLightGroundAndTowerCircle() {
    if (lightGround_) lightGround_->setVisible(false);
    if (towerCircle_) towerCircle_->setVisible(false);
}

kestrel::ImageNode* SceneCreator::buildTowerCircle(float range) {
    if (!towerCircle_) return nullptr;
    // The circle is drawn as an ellipse: a is its half width and b its half height. A range of 10
    // gives about 4.24 and 3.01.
    const float a = 0.5f * range * 0.8485363f;
    const float b = 0.5f * range * 0.6011532f;
    kestrel::Vector2F previous(a, 0.0f);
    int32_t index = 0;
    // Starts at the first step because previous already holds the rim point of angle 0. Each
    // triangle joins the centre, the last rim point and the new one; the loop includes 360, which
    // closes the ring when the step divides it evenly.
    for (int32_t angle = angleStep_; angle <= 360; angle += angleStep_) {
        const float radians = static_cast<float>(angle) * kestrel::kRadiansPerDegree;
        const kestrel::Vector2F rim(a * std::cos(radians), b * std::sin(radians));
        towerCircle_->setVertex({0, 0}, {0.5f, 0}, index++);
        towerCircle_->setVertex(previous, {0, 1}, index++);
        towerCircle_->setVertex(rim, {1, 1}, index++);
        previous = rim;
    }
    towerCircle_->notifyTransformChanged();
    return towerCircle_.get();
}

void SceneCreator::setTowerCircleVisible(bool visible) {
    if (towerCircle_) towerCircle_->setVisible(visible);
}

void SceneCreator::setTowerCirclePosition(const kestrel::Vector2F& point) {
    // Only the translation changes, so the circle can be moved without building it again.
    if (towerCircleUnit_) towerCircleUnit_->setTranslate(point);
}

// Places four arrows round a footprint of w x h cells and hangs them on the parent. False means
// that there is no parent or no arrow node, and nothing was changed.
bool SceneCreator::showQuadArrow(kestrel::Node2D* parent, int32_t w, int32_t h, const kestrel::Vector2F& point) {
    if (!parent || !quadArrow_) return false;
    quadArrow_->setVisible(true);
    // The scene directions of the map's +x and +y.
    const kestrel::Matrix3F& m = mapToSceneMatrix();
    kestrel::Vector2F origin(0, 0), ex(1, 0), ey(0, 1);
    m.transformVector2D(origin);
    m.transformVector2D(ex);
    m.transformVector2D(ey);
    // Subtracting the transformed origin removes the matrix's shift and leaves pure directions,
    // which are then brought to length 1 so that the distances below alone decide how far out the
    // arrows sit.
    kestrel::Vector2F x = ex - origin;
    kestrel::Vector2F y = ey - origin;
    x.normalize();
    y.normalize();
    // Half the footprint in map units, with a margin of 0.1. A width of 4 cells gives (2 + 0.2) *
    // 0.5 = 1.1, a height of 2 gives 0.6.
    const float bh = (static_cast<float>(h) * 0.5f + 0.2f) * 0.5f;
    const float dw = (static_cast<float>(w) * 0.5f + 0.2f) * 0.5f;
    // The order -y, +x, +y, -x decides which quarter of the texture each side gets, as set up in
    // loadToolNodes().
    const kestrel::Vector2F anchors[4] = {-y * bh, x * dw, y * bh, -x * dw};
    for (int k = 0; k < 4; ++k) {
        const kestrel::Vector2F& a = anchors[k];
        // Each arrow is a square of 0.4 centred on its anchor. Its corners follow the order of the
        // texture coordinates given at load.
        const kestrel::Vector2F corners[6] = {{a.x - 0.2f, a.y - 0.2f}, {a.x - 0.2f, a.y + 0.2f},
                                              {a.x + 0.2f, a.y + 0.2f}, {a.x - 0.2f, a.y - 0.2f},
                                              {a.x + 0.2f, a.y + 0.2f}, {a.x + 0.2f, a.y - 0.2f}};
        for (int i = 0; i < 6; ++i) quadArrow_->setVertexPos(corners[i], 6 * k + i);
    }
    parent->addChild(quadArrow_.get());
    if (quadArrowUnit_) quadArrowUnit_->setTranslate(point);
    quadArrow_->notifyTransformChanged();
    return true;
}

// Detaching is enough to hide the arrows. They stay held here, and the next showQuadArrow()
// attaches them again.
void SceneCreator::hideQuadArrow() { detachFromParent(quadArrow_.get()); }

kestrel::ImageNode* SceneCreator::showBuildingFloor(const Coord& cell, int32_t w, int32_t h,
                                                    const kestrel::ColorI& colour) {
    // The cell is the middle of the footprint and the division drops the half. At cell 10, a width
    // of 3 covers 9 to 11 and a width of 4 covers 8 to 11.
    return buildBuildingFloor(cell.x - w / 2, cell.y - h / 2, w, h, colour);
}

kestrel::ImageNode* SceneCreator::buildBuildingFloor(int32_t x0, int32_t y0, int32_t w, int32_t h,
                                                     const kestrel::ColorI& colour) {
    if (!buildingFloor_) return nullptr;
    // Footprints come from the tables: no wider than the map.
    w = std::clamp(w, 0, kMapSize.x);
    // Negative sizes become 0, which gives an empty mesh. The limit also bounds the vertex count
    // below; the starting cell is not moved.
    h = std::clamp(h, 0, kMapSize.y);
    buildingFloor_->setColor(colour);
    buildingFloor_->resizeVertex(w * h * 6);
    for (int32_t i = 0; i < w; ++i) {
        // Quads are laid column by column, h to each. With w 2 and h 3, cell (1, 2) starts at
        // vertex 30, the last six of 36.
        for (int32_t j = 0; j < h; ++j) layCell(*buildingFloor_, (i * h + j) * 6, x0 + i, y0 + j);
    }
    return buildingFloor_.get();
}

void SceneCreator::setBuildingFloorVisible(bool visible) {
    if (buildingFloor_) buildingFloor_->setVisible(visible);
}

// ---- pools ------------------------------------------------------------------------------

kestrel::ProgressNode* SceneCreator::attachProgressBar(kestrel::Node2D* node, const kestrel::Vector2F& centre) {
    if (!node) return nullptr;
    const auto attached = attachedBars_.find(node);
    // A node has one bar at most: a second call returns the same bar and ignores the new centre.
    if (attached != attachedBars_.end()) return attached->second.get();
    // This pool does not grow, so callers must expect null once all the bars are attached.
    if (freeBars_.empty()) return nullptr;
    // A reference of its own, because the next line removes the one in the list.
    kestrel::ref_ptr<kestrel::ProgressNode> bar = freeBars_.front();
    freeBars_.erase(freeBars_.begin());
    bar->setCenter(centre);
    node->addChild(bar.get());
    bar->setLayer(RL_SKY1);
    bar->setVisible(true);
    // The bar stays out of the free list until detachProgressBar() is called for this node or
    // clear() empties both.
    attachedBars_[node] = bar;
    return bar.get();
}

bool SceneCreator::detachProgressBar(kestrel::Node2D* node) {
    const auto attached = attachedBars_.find(node);
    if (attached != attachedBars_.end()) {
        // Keeps the bar alive after it leaves its parent and the map, until the free list takes it
        // back. A node without a bar is no error: the answer is true either way.
        kestrel::ref_ptr<kestrel::ProgressNode> bar = attached->second;
        detachFromParent(bar.get());
        bar->setVisible(false);
        attachedBars_.erase(attached);
        freeBars_.push_back(bar);
    }
    return true;
}

int32_t SceneCreator::textPoolSize(int32_t type) const {
    // Counts the nodes still waiting in the pool, not those lent out.
    const auto pool = textPools_.find(type);
    return pool == textPools_.end() ? -1 : static_cast<int32_t>(pool->second.size());
}

kestrel::StaticTextNode* SceneCreator::takeTextNode(int32_t type, kestrel::Node2D* parent) {
    const auto pool = textPools_.find(type);
    // An unknown type, an empty pool and a missing parent all give null, and nothing is taken from
    // the pool.
    if (!parent || pool == textPools_.end() || pool->second.empty()) return nullptr;
    const kestrel::ref_ptr<kestrel::StaticTextNode> node = pool->second.back();
    pool->second.pop_back();
    // From here the parent holds it.
    parent->addChild(node.get());
    node->setLayer(RL_SKY2);
    node->setVisible(true);
    return node.get();
}

void SceneCreator::returnTextNode(int32_t type, kestrel::StaticTextNode* node) {
    if (!node) return;
    // The parent may hold the last reference, so one is taken here before the node is detached.
    const kestrel::ref_ptr<kestrel::StaticTextNode> keep(node);
    // The type must be the one the node was taken with, since it is not checked: a wrong one would
    // file the node among others with a different font or colour. A node may be returned only once
    // per taking.
    textPools_[type].push_back(keep);
    detachFromParent(node);
    node->setParent(nullptr);
    node->setVisible(false);
}

// Lends a free bar with this id, or copies one when none is free, so unlike the progress bars this
// pool grows on demand. Null means that no bar with the id was loaded or the copy failed.
kestrel::ProgressNode* SceneCreator::takeHitPointBar(const kestrel::HashString& id) {
    for (auto it = freeHitPointBars_.begin(); it != freeHitPointBars_.end(); ++it) {
        if ((*it)->getId().id() != id.id()) continue;
        // The plain pointer stays good after the erase, because hitPointBars_ still holds the bar
        // until clear().
        kestrel::ProgressNode* bar = it->get();
        freeHitPointBars_.erase(it);
        return bar;
    }
    kestrel::ISceneManager* scene = scene_;
    if (!scene) return nullptr;
    for (const auto& bar : hitPointBars_) {
        if (bar->getId().id() != id.id()) continue;
        kestrel::ref_ptr<kestrel::ProgressNode> copy =
            dynamic_cast<kestrel::ProgressNode*>(scene->createNode2D(id.str(), kestrel::Node2D::KIND_PROGRESS).get());
        if (!copy || !bar->copyTo(copy.get())) return nullptr;
        // The copy joins only the full list, as it is lent out at once; returnHitPointBar() makes
        // it free later. Adding to the list being walked is fine only because the function returns
        // right after.
        hitPointBars_.push_back(copy);
        return copy.get();
    }
    return nullptr;
}

void SceneCreator::returnHitPointBar(kestrel::ProgressNode* bar) {
    // The bar is filed as it is, so hiding and detaching are left to the caller. Returning it
    // twice would let two takers get the same bar.
    if (bar) freeHitPointBars_.emplace_back(bar);
}

kestrel::Node2D* SceneCreator::createSplineNode(const kestrel::ColorI& colour, int32_t points) {
    kestrel::ISceneManager* scene = scene_;
    kestrel::Node2D* root = scene_ ? scene_->rootNode() : nullptr;
    if (!scene || !root) return nullptr;
    const std::string id = "splinenode_" + std::to_string(splineNodeCounter()++);
    kestrel::ref_ptr<kestrel::Node2D> node = scene->createNode2D(id, kestrel::Node2D::KIND_SPLINE);
    auto* spline = dynamic_cast<kestrel::SplineNode*>(node.get());
    if (!spline) return nullptr;
    spline->setColor(colour);
    // A negative number of points is taken as 0. The node gets no shape here: the caller sets the
    // points and then makes it visible.
    spline->resizeVertex(points < 0 ? 0 : points);
    spline->setZ(kSplineZ);
    spline->setVisible(false);
    // The root takes a reference, which keeps the returned node alive once the local one ends.
    // This class keeps none, so clear() does not remove splines.
    root->addChild(spline);
    return spline;
}

kestrel::Node2D* SceneCreator::toolNode(const std::string& name) const {
    // Names are compared by hash against the id each node has from its file, and the first match
    // in load order wins.
    const uint32_t id = kestrel::HashString(name).id();
    for (const auto& tool : tools_) {
        if (tool->getId().id() == id) return tool.get();
    }
    return nullptr;
}
