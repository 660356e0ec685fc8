#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/RectF.h"
#include "Kestrel/src/common/Vector2F.h"
#include "src/fight/grid/Coord.h"

namespace kestrel {
class ISceneManager;
class ITextureSurface;
class ITransformUnit;
class ImageNode;
class Node2D;
class ProgressNode;
class StaticTextNode;
}  // namespace kestrel

class BuildingMap;

// The shared pieces of the world scene, built from the "Scene" element of
// datafiles/world.cfg in the engine layer's scene and lent to their users: the camera
// set-up, the race background with its floor-tile grid, the light ground around the
// occupied cells, the range circle of a tower, the four move arrows of a selected
// building, the placement floor under a footprint, loose tool nodes, and pools of
// building progress bars, hit-point bars and text labels. The tombstone types go to
// the tombstone controller. Positions in map units (half
// a unit per cell) go to the scene through the map-to-scene transform.
//
// world.cfg may arrive by download: its file names must stay among the data files,
// and its counts are held to kMaxPoolNodes.
class SceneCreator : public virtual kestrel::IBase {
public:
    static constexpr int32_t kMaxPoolNodes = 1024;
    static constexpr int32_t kDefaultAngleStep = 5;
    static constexpr int32_t kTileGridVertices = 150;
    static constexpr int32_t kQuadArrowVertices = 24;
    static constexpr const char* kMankindBackground = "datafiles/scene/mankind_bg.png";
    static constexpr const char* kOrcBackground = "datafiles/scene/orc_bg.png";

    SceneCreator();
    ~SceneCreator() override;

    // Builds the pieces the element names in the scene of `manager`, which the pieces
    // are lent in until clear; without a scene only the settings are read.
    void load(const pugi::xml_node& scene, kestrel::ISceneManager* manager);
    // Lets every piece go (out of the scene too) and empties the pools.
    void clear();

    // Shows the race's background and tile grid ("mankind" or "orc"); the play area
    // becomes the background less 2.5 % of its size on each side.
    void setRaceScene(const std::string& raceName);
    void hideRaceScene();
    const std::string& raceName() const { return raceName_; }
    const kestrel::RectF& playArea() const { return playArea_; }
    void setPlayArea(const kestrel::RectF& area) { playArea_ = area; }

    // One quad on every free cell next to an occupied one of the world's grid.
    kestrel::ImageNode* buildLightGround();
    kestrel::ImageNode* buildLightGround(const BuildingMap& map);
    void hideLightGroundAndTowerCircle();
    // A fan over the ellipse of a range (in cells), one triangle per angle step.
    kestrel::ImageNode* buildTowerCircle(float range);
    void setTowerCircleVisible(bool visible);
    void setTowerCirclePosition(const kestrel::Vector2F& point);
    // The four arrows round a w x h footprint, hung on `parent` at `point`; false
    // without a parent or arrows.
    bool showQuadArrow(kestrel::Node2D* parent, int32_t w, int32_t h, const kestrel::Vector2F& point);
    void hideQuadArrow();
    // The floor under a w x h footprint at the cell.
    kestrel::ImageNode* showBuildingFloor(const Coord& cell, int32_t w, int32_t h, const kestrel::ColorI& colour);
    kestrel::ImageNode* buildBuildingFloor(int32_t x0, int32_t y0, int32_t w, int32_t h, const kestrel::ColorI& colour);
    void setBuildingFloorVisible(bool visible);

    // The node's bar (lent from the pool when it has none); null when the pool is empty.
    kestrel::ProgressNode* attachProgressBar(kestrel::Node2D* node, const kestrel::Vector2F& centre);
    bool detachProgressBar(kestrel::Node2D* node);
    // The last label of the pool, hung on `parent`; null (nothing lent) when the pool
    // is empty or missing, or without a parent.
    kestrel::StaticTextNode* takeTextNode(int32_t type, kestrel::Node2D* parent);
    void returnTextNode(int32_t type, kestrel::StaticTextNode* node);
    // A free hit-point bar of that id, or a new copy of one; null for an unknown id.
    kestrel::ProgressNode* takeHitPointBar(const kestrel::HashString& id);
    void returnHitPointBar(kestrel::ProgressNode* bar);
    kestrel::Node2D* createSplineNode(const kestrel::ColorI& colour, int32_t points);
    kestrel::Node2D* toolNode(const std::string& name) const;

    kestrel::Node2D* getBackGround() const { return background_.get(); }
    kestrel::ImageNode* tileGrid() const { return tileGrid_.get(); }
    kestrel::ImageNode* lightGround() const { return lightGround_.get(); }
    kestrel::ImageNode* towerCircle() const { return towerCircle_.get(); }
    kestrel::ImageNode* quadArrow() const { return quadArrow_.get(); }
    kestrel::ImageNode* buildingFloor() const { return buildingFloor_.get(); }
    int32_t towerCircleStep() const { return angleStep_; }
    const std::string& rootName() const { return rootName_; }
    size_t freeProgressBars() const { return freeBars_.size(); }
    size_t hitPointBars() const { return hitPointBars_.size(); }
    size_t freeHitPointBars() const { return freeHitPointBars_.size(); }
    // The labels left in a pool; -1 for a pool that does not exist.
    int32_t textPoolSize(int32_t type) const;
    // The hit-point bar sizes of "BloorbarConfig", handed to the hit-point bars: 0 the
    // size units and air ships ask for, 1 the buildings'.
    const kestrel::Vector2F& barSize(int index) const { return barSizes_[index == 0 ? 0 : 1]; }
    // The drawn routes' settings, kept for their controller.
    pugi::xml_node routeLineSettings() const { return routeLine_.document_element(); }

private:
    void loadCamera(const pugi::xml_node& camera);
    void loadToolNodes(const pugi::xml_node& tools);
    // One pool of progress bars from a bar element, `num` of them; `hitPoints` files
    // them as hit-point bars.
    void loadBars(const pugi::xml_node& element, bool hitPoints);
    void loadTextPool(const pugi::xml_node& element);
    kestrel::ref_ptr<kestrel::ImageNode> makeImage(const char* id, const std::string& texture);
    void buildTileGrid();

    kestrel::ISceneManager* scene_ = nullptr;
    std::string raceName_;
    std::string rootName_;
    std::string backgroundFile_;
    kestrel::ref_ptr<kestrel::Node2D> background_;
    kestrel::ref_ptr<kestrel::ImageNode> lightGround_;
    kestrel::ref_ptr<kestrel::ImageNode> towerCircle_;
    kestrel::ref_ptr<kestrel::ImageNode> buildingFloor_;
    kestrel::ref_ptr<kestrel::ImageNode> quadArrow_;
    kestrel::ref_ptr<kestrel::ImageNode> tileGrid_;
    kestrel::ref_ptr<kestrel::ITransformUnit> towerCircleUnit_;
    kestrel::ref_ptr<kestrel::ITransformUnit> quadArrowUnit_;
    int32_t angleStep_ = kDefaultAngleStep;
    kestrel::RectF playArea_;
    std::vector<kestrel::ref_ptr<kestrel::ProgressNode>> freeBars_;
    std::map<kestrel::Node2D*, kestrel::ref_ptr<kestrel::ProgressNode>> attachedBars_;
    std::vector<kestrel::ref_ptr<kestrel::ProgressNode>> hitPointBars_;
    std::list<kestrel::ref_ptr<kestrel::ProgressNode>> freeHitPointBars_;
    std::map<int32_t, std::vector<kestrel::ref_ptr<kestrel::StaticTextNode>>> textPools_;
    std::vector<kestrel::ref_ptr<kestrel::Node2D>> tools_;
    kestrel::ref_ptr<kestrel::ITextureSurface> raceBackgrounds_[2];
    kestrel::Vector2F barSizes_[2];
    pugi::xml_document routeLine_;
};
