#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "Kestrel/src/scene/LiquidNode.h"
#include "src/fight/grid/Coord.h"
#include "src/world/objects/GameObjectWatcher.h"

class BuildingMap;
class GameObject;
class IDatabaseObject;

// The moat pieces of the home map: each piece draws its banks towards the cells that
// hold no moat; a straight run of pieces (the full line) is lifted, moved and turned
// by quarter turns around its middle piece as one, checked against the map and put
// down, and its upgrade cost summed. The pieces are the building centre's; a piece
// that goes is let go here too. Main thread only.
class MoatController : public kestrel::LiquidNode::GridFilter, public GameObjectWatcher {
public:
    MoatController();
    ~MoatController() override;
    MoatController(const MoatController&) = delete;
    MoatController& operator=(const MoatController&) = delete;

    // ---- the water the cells hold ----
    bool isDry(int32_t column, int32_t row) override;
    int32_t cellQuad(kestrel::Vector2F* out, int32_t column, int32_t row) override;

    // ---- the pieces ----
    // A piece registered twice is held once.
    void registerPiece(GameObject* piece);
    void clearPieces();
    void refreshAll();
    // The banks of a "Moat" piece from its eight neighbours on the map.
    void refreshBanks(GameObject* piece);
    // The banks of a piece as if none of its neighbours held a moat.
    void drawBanksAlone(GameObject* piece);
    size_t pieceCount() const { return pieces_.size(); }

    // ---- the full line ----
    // The straight run through the piece (along x first), lifted off the map; a piece
    // without a moat beside it selects nothing.
    void selectLine(GameObject* piece);
    void clearLine();
    bool isLinePiece(const GameObject* object) const;
    bool hasPieceAt(const Coord& cell) const;
    void beginMove(const Coord& cell) { dragCell_ = cell; }
    void moveLine(const Coord& cell);
    // A quarter turn around the middle piece.
    void rotateLine();
    bool lineFits() const;
    // Puts the line down where it is when it fits (telling the scripts), else back
    // where it was.
    void dropLine();
    // The summed upgrade cost and experience of the line's pieces below the record's
    // "MaxLevel" (the anchor's record when none is given); false when no line is held.
    bool lineUpgradeCost(int32_t& cost, int32_t* experience, int32_t* maxLevel,
                         const IDatabaseObject* record = nullptr) const;

    const std::vector<GameObject*>& line() const { return line_; }
    GameObject* anchor() const { return anchor_; }
    bool isVertical() const { return vertical_; }
    int32_t turn() const { return turn_; }

    void onGameObjectGone(GameObject* object) override;

private:
    // The eight neighbours' record ids, in the order (x+1, y), (x+1, y-1), (x, y-1),
    // (x-1, y-1), (x-1, y), (x-1, y+1), (x, y+1), (x+1, y+1).
    using Neighbours = uint32_t[8];
    void setBanks(GameObject* piece, const Neighbours& c);
    void drawFloatingBanks();
    void showLineFrame();
    void commitPiece(GameObject* piece);
    static BuildingMap* map();

    GameObject* anchor_ = nullptr;
    std::map<uint32_t, Coord> restCells_;
    std::vector<GameObject*> pieces_;
    std::vector<GameObject*> line_;
    bool vertical_ = false;
    int32_t turn_ = 0;
    int32_t offsetX_ = 0;
    int32_t offsetY_ = 0;
    Coord dragCell_;
};
