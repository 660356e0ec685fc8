/*
 * Draws the banks of the home map's moat pieces and lets a straight run of them be lifted, moved,
 * turned and put down as one. Banks and water are read from the map, so a cell is moat only while
 * the map holds a moat building there. Selecting a line releases its cells and remembers where
 * each piece rested; moving and turning leave the map untouched, and dropping claims either the
 * new cells or the remembered ones. A drag needs its starting cell set before the first move. The
 * piece pointers are not owned, so a notice that an object is gone drops them here.
 */
#include "src/game/controller/MoatController.h"

#include <algorithm>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "src/data/DataKeys.h"
#include "src/data/IDatabaseObject.h"
#include "src/fight/grid/MapTransforms.h"
#include "src/game/controller/BuildingMap.h"
#include "src/game/controller/ControllerScripts.h"
#include "src/game/controller/GameController.h"
#include "src/game/controller/HomeShared.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"
#include "src/world/objects/BuildingCenter.h"
#include "src/world/objects/GameObject.h"

namespace {

constexpr kestrel::ColorI kLineFits(0, 255, 0, 255);
constexpr kestrel::ColorI kLineRefused(255, 0, 0, 255);
// Neighbour offsets in bank order: r, r-up, d, l-up, l, l-down, u, r-down.
constexpr int32_t kNeighbourOffsets[8][2] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// The names of a piece's house and its banks, hashed once.
struct BankNames {
    kestrel::HashString house{"house"};
    kestrel::HashString r{"r"}, d{"d"}, l{"l"}, u{"u"};
};

const BankNames& bankNames() {
    static const BankNames names;
    return names;
}

void showBank(kestrel::Node2D* house, const kestrel::HashString& side, bool visible, int32_t frame) {
    kestrel::Node2D* bank = house->findChildById(side, false);
    if (!bank) return;
    bank->setVisible(visible);
    if (!visible) return;
    if (auto* sprite = dynamic_cast<kestrel::SpriteNode*>(bank)) {
        sprite->stop();
        sprite->setCurFrame(frame);
    }
}

// Id 0 is an empty cell. The coordinates are not checked here: for a piece on the map's edge
// refreshBanks asks one cell beyond it, so the map's lookup has to cope with that.
GameObject* buildingOn(const BuildingMap& map, int32_t x, int32_t y) {
    const uint32_t id = map.objectAt(x, y);
    return id == 0 ? nullptr : GameWorld::instance().buildingById(id);
}

uint32_t recordAt(const BuildingMap& map, int32_t x, int32_t y) {
    const GameObject* building = buildingOn(map, x, y);
    return building ? building->objInfo() : 0;
}

}  // namespace

// Registered for as long as the controller lives, so that onGameObjectGone can drop raw pointers
// before they dangle.
MoatController::MoatController() { GameObjectWatcher::add(this); }

MoatController::~MoatController() { GameObjectWatcher::remove(this); }

BuildingMap* MoatController::map() {
    BuildingCenter* buildings = GameWorld::instance().buildingCenter();
    return buildings ? &buildings->map() : nullptr;
}

// ---- water ----------------------------------------------------------------------------

bool MoatController::isDry(int32_t column, int32_t row) {
    const BuildingMap* grid = map();
    if (!grid || column < 0 || row < 0 || column >= grid->width() || row >= grid->height()) return true;
    return recordAt(*grid, column, row) != DataKeys::Moat;
}

int32_t MoatController::cellQuad(kestrel::Vector2F* out, int32_t column, int32_t row) {
    const float x = static_cast<float>(column) * 0.5f;
    const float y = static_cast<float>(row) * 0.5f;
    kestrel::Vector2F a(x - 0.25f, y - 0.25f), b(x - 0.25f, y + 0.25f), c(x + 0.25f, y + 0.25f),
        d(x + 0.25f, y - 0.25f);
    for (kestrel::Vector2F* p : {&a, &b, &c, &d}) mapToSceneMatrix().transformVector2D(*p);
    const kestrel::Vector2F quad[6] = {a, b, c, a, c, d};
    std::copy(std::begin(quad), std::end(quad), out);
    return 6;
}

// ---- pieces -----------------------------------------------------------------------------

void MoatController::registerPiece(GameObject* piece) {
    // Every piece the map holds is kept: a base has at most one per cell.
    if (!piece || std::find(pieces_.begin(), pieces_.end(), piece) != pieces_.end()) return;
    pieces_.push_back(piece);
}

void MoatController::clearPieces() {
    clearLine();
    pieces_.clear();
}

void MoatController::refreshAll() {
    // Drawing reaches no script, but the list is walked as it was all the same.
    const std::vector<GameObject*> pieces = pieces_;
    for (GameObject* piece : pieces) refreshBanks(piece);
}

void MoatController::refreshBanks(GameObject* piece) {
    const BuildingMap* grid = map();
    if (!piece || piece->objInfo() != DataKeys::Moat || !grid) return;
    Neighbours c{};
    const Coord& at = piece->position();
    for (int i = 0; i < 8; ++i) c[i] = recordAt(*grid, at.x + kNeighbourOffsets[i][0], at.y + kNeighbourOffsets[i][1]);
    setBanks(piece, c);
}

// With no moat around it a piece shows its four outer banks and no inner corner: at level 0 the
// frames are d 0, l 1, u 3 and r 1.
void MoatController::drawBanksAlone(GameObject* piece) {
    const Neighbours none{};
    setBanks(piece, none);
}

void MoatController::setBanks(GameObject* piece, const Neighbours& c) {
    const BankNames& n = bankNames();
    kestrel::Node2D* node = piece ? piece->node() : nullptr;
    kestrel::Node2D* house = node ? node->findChildById(n.house, false) : nullptr;
    if (!house) return;
    const uint32_t m = DataKeys::Moat;
    // Each level has five frames: the first four are outer banks, chosen by which sides meet, and
    // the fifth is the inner corner. A level 2 piece with water only to its left has base 10, so d
    // shows 10, u shows 12 and r shows 11, while l is hidden.
    const int32_t base = 5 * piece->level();
    const bool r = c[0] != m, d = c[2] != m, l = c[4] != m, u = c[6] != m;
    showBank(house, n.d, d, base);
    showBank(house, n.l, l, base + (d ? 1 : 0));
    showBank(house, n.u, u, base + 2 * (r ? 1 : 0) + (l ? 1 : 0));
    showBank(house, n.r, r, base + (d ? 1 : 0));
    // Inner corners: where both sides hold water but the diagonal between them not.
    if (!r && !d && c[1] != m) showBank(house, n.d, true, base + 4);
    // The corners come after the outer banks because they show again a bank that was just hidden.
    // Each needs its own side to face water, so no corner overwrites an outer bank's frame.
    if (!d && !l && c[3] != m) showBank(house, n.l, true, base + 4);
    if (!l && !u && c[5] != m) showBank(house, n.u, true, base + 4);
    if (!u && !r && c[7] != m) showBank(house, n.r, true, base + 4);
}

// ---- the full line ------------------------------------------------------------------

bool MoatController::isLinePiece(const GameObject* object) const {
    return object && std::find(line_.begin(), line_.end(), object) != line_.end();
}

bool MoatController::hasPieceAt(const Coord& cell) const {
    return std::any_of(line_.begin(), line_.end(), [&](const GameObject* piece) {
        return piece->position().x == cell.x && piece->position().y == cell.y;
    });
}

void MoatController::selectLine(GameObject* piece) {
    clearLine();
    BuildingMap* grid = map();
    if (!piece || !grid) return;
    anchor_ = piece;
    const Coord start = piece->position();
    // The run of moat cells through the anchor along one axis, in ascending order.
    const auto run = [&](int32_t dx, int32_t dy) {
        // The anchor's cell belongs to the forward walk only, so the backward walk starts at step
        // 1. With moat at x 3 to 6 and the anchor at 5, forward gives 5, 6 and backward 4, 3,
        // which is reversed and put in front: 3, 4, 5, 6.
        std::vector<GameObject*> pieces;
        for (int32_t step = 0;; ++step) {
            GameObject* at = buildingOn(*grid, start.x + dx * step, start.y + dy * step);
            if (!at || at->objInfo() != DataKeys::Moat) break;
            pieces.push_back(at);
        }
        std::vector<GameObject*> before;
        for (int32_t step = 1;; ++step) {
            GameObject* at = buildingOn(*grid, start.x - dx * step, start.y - dy * step);
            if (!at || at->objInfo() != DataKeys::Moat) break;
            before.push_back(at);
        }
        std::reverse(before.begin(), before.end());
        before.insert(before.end(), pieces.begin(), pieces.end());
        return before;
    };
    std::vector<GameObject*> line = run(1, 0);
    vertical_ = false;
    if (line.size() <= 1) {
        line = run(0, 1);
        vertical_ = true;
    }
    if (line.size() <= 1) {
        clearLine();
        return;
    }
    line_ = std::move(line);
    for (GameObject* p : line_) grid->release(p->position(), 1, 1);
    // The order matters: refreshAll gives the pieces left behind their banks towards the released
    // cells, but it redraws the lifted ones from the map too, and drawFloatingBanks then joins
    // those to each other again.
    refreshAll();
    drawFloatingBanks();
    for (GameObject* p : line_) {
        restCells_[p->ID()] = p->position();
        p->setStatus(STATUS_FULLLINE);
    }
    offsetX_ = offsetY_ = 0;
    showLineFrame();
    // Odd turns mean a line along x and even ones a line along y. rotateLine keeps this, since it
    // adds one as it flips vertical_.
    turn_ = vertical_ ? 0 : 1;
}

// Only forgets the line: the map cells are not claimed again here, that is left to dropLine.
void MoatController::clearLine() {
    for (GameObject* p : line_) p->setOnTop(false);
    restCells_.clear();
    line_.clear();
    if (anchor_) anchor_->setUserData(0);
    anchor_ = nullptr;
}

void MoatController::drawFloatingBanks() {
    const uint32_t m = DataKeys::Moat;
    // The neighbour index of the step from one piece to the next.
    const auto side = [](const GameObject* from, const GameObject* to) {
        const int32_t dx = to->position().x - from->position().x;
        const int32_t dy = to->position().y - from->position().y;
        // The even indexes are the four straight neighbours. A gap, as when a piece has gone from
        // the middle of the line, matches none of them, so the pieces on both sides of it keep
        // their banks there.
        for (int i = 0; i < 8; i += 2) {
            if (kNeighbourOffsets[i][0] == dx && kNeighbourOffsets[i][1] == dy) return i;
        }
        return -1;
    };
    for (size_t i = 0; i < line_.size(); ++i) {
        Neighbours c{};
        if (i + 1 < line_.size()) {
            if (const int s = side(line_[i], line_[i + 1]); s >= 0) c[s] = m;
        }
        if (i > 0) {
            if (const int s = side(line_[i], line_[i - 1]); s >= 0) c[s] = m;
        }
        setBanks(line_[i], c);
    }
}

void MoatController::showLineFrame() {
    SceneCreator* creator = GameWorld::instance().sceneCreator();
    if (line_.empty() || !creator) return;
    const GameObject* first = line_.front();
    const GameObject* last = line_.back();
    const kestrel::Vector2F p0 = first->position().toScene();
    const kestrel::Vector2F p1 = last->position().toScene();
    const auto n = static_cast<int32_t>(line_.size());
    creator->showQuadArrow(first->node(), vertical_ ? 1 : n, vertical_ ? n : 1, (p1 - p0) * 0.5f);
    int32_t minX = first->position().x, maxX = minX, minY = first->position().y, maxY = minY;
    for (const GameObject* p : line_) {
        minX = std::min(minX, p->position().x);
        maxX = std::max(maxX, p->position().x);
        minY = std::min(minY, p->position().y);
        maxY = std::max(maxY, p->position().y);
    }
    // The floor has one cell of margin on each side: pieces at x 3 to 5 and y 7 start it at (2, 6)
    // with a size of 5 by 3.
    creator->buildBuildingFloor(minX - 1, minY - 1, maxX - minX + 3, maxY - minY + 3,
                                lineFits() ? kLineFits : kLineRefused);
    creator->setBuildingFloorVisible(true);
}

// dragCell_ is the cell of the last step, so the pieces shift by the difference: from (4, 4) to
// (6, 3) adds 2 to x and takes 1 from y. Places where the line does not fit are allowed on the
// way; they only turn the floor red.
void MoatController::moveLine(const Coord& cell) {
    if (cell == dragCell_) return;
    const int32_t dx = cell.x - dragCell_.x;
    const int32_t dy = cell.y - dragCell_.y;
    offsetX_ += dx;
    offsetY_ += dy;
    for (GameObject* p : line_) {
        const Coord at = p->position();
        p->setCoord({at.x + dx, at.y + dy, true}, false);
        p->setOnTop(true);
    }
    dragCell_ = cell;
    showLineFrame();
}

void MoatController::rotateLine() {
    if (line_.size() < 2) return;
    turn_ = (turn_ + 1) % 4;
    const int32_t s = turn_ == 1 || turn_ == 3 ? -1 : 1;
    // Copied, so that it stays fixed while the pieces move around it. Four pieces turn about the
    // third. In a line along y the piece at offset (0, 2) goes to (2, 0), and the next turn brings
    // it back to (0, 2).
    const Coord centre = line_[line_.size() / 2]->position();
    for (GameObject* p : line_) {
        const Coord at = p->position();
        if (at.x == centre.x && at.y == centre.y) continue;
        p->setCoord({centre.x + (at.y - centre.y), centre.y + s * (at.x - centre.x), true}, true);
    }
    vertical_ = !vertical_;
    showLineFrame();
    drawFloatingBanks();
}

bool MoatController::lineFits() const {
    const BuildingMap* grid = map();
    if (line_.empty()) return true;
    if (!grid) return false;
    for (const GameObject* p : line_) {
        const Coord& at = p->position();
        if (at.x < 0 || at.y < 0 || at.x >= kMapSize.x || at.y >= kMapSize.y) return false;
        const uint32_t held = grid->objectAt(at.x, at.y);
        // A cell is free when it is empty or held by the line itself, so a line may overlap the
        // place where it lay.
        if (held != 0 && held != p->ID() && restCells_.count(held) == 0) return false;
    }
    return true;
}

void MoatController::commitPiece(GameObject* piece) {
    if (BuildingMap* grid = map()) grid->occupy(piece->position(), piece->ID(), piece->objInfo(), 1, 1);
    piece->setStatus(STATUS_IDLE);
    piece->setCoord(piece->position(), true);
}

void MoatController::dropLine() {
    if (restCells_.empty()) return;
    BuildingMap* grid = map();
    // The scripts may take pieces away while they are told: the line as it is now.
    const std::vector<GameObject*> line = line_;
    if (lineFits()) {
        if (grid) {
            // The old cells are released before a new one is taken. A line going from x 3 to 5
            // over to x 4 to 6 shares cells 4 and 5, and releasing them afterwards would wipe what
            // was just occupied.
            for (const auto& [id, cell] : restCells_) grid->release(cell, 1, 1);
        }
        for (GameObject* p : line) commitPiece(p);
        if (GameController::instance().getGameMode() == home::kCityEditMode) {
            for (GameObject* p : line) {
                homescript::call("BigMapMgr.addTowerToListInCity", {p}, 1,
                                 [&](kestrel::ScriptSystem& s) { s.pushUserType(homescript::kObjectType, p); });
            }
            homescript::call("BigMapMgr.editAddTowerListInCity");
        } else {
            for (GameObject* p : line) {
                const uint32_t recordId = p->objInfo(), objectId = p->ID();
                const Coord at = p->position();
                homescript::call("LuaEntry.addMapMoved", {p}, 4, [&](kestrel::ScriptSystem& s) {
                    s.pushDouble(recordId);
                    s.pushDouble(objectId);
                    s.pushInt(at.x);
                    s.pushInt(at.y);
                });
            }
            homescript::call("LuaEntry.postMapMovedList");
        }
    } else {
        for (GameObject* p : line) {
            const auto rest = restCells_.find(p->ID());
            if (rest == restCells_.end()) continue;
            if (grid) grid->occupy(rest->second, p->ID(), p->objInfo(), 1, 1);
            p->setCoord(rest->second, true);
            p->setStatus(STATUS_IDLE);
        }
    }
    if (SceneCreator* creator = GameWorld::instance().sceneCreator()) {
        creator->hideQuadArrow();
        creator->setBuildingFloorVisible(false);
    }
    // Only now does the map hold the pieces again, so their banks can be drawn against their real
    // neighbours.
    refreshAll();
}

bool MoatController::lineUpgradeCost(int32_t& cost, int32_t* experience, int32_t* maxLevel,
                                     const IDatabaseObject* record) const {
    // The anchor's record prices the whole line unless another is given, so the anchor must still
    // be in it. When the answer is false the outputs are left untouched.
    if (!anchor_ || !isLinePiece(anchor_)) return false;
    if (!record) record = anchor_->database();
    if (!record) return false;
    const int32_t top = record->value({DataKeys::MaxLevel, 0}).asInt();
    if (maxLevel) *maxLevel = top;
    cost = 0;
    int32_t exp = 0;
    for (const GameObject* p : line_) {
        const int32_t e = p->level();
        // A piece counts while its level plus one stays below the maximum, and its price is read
        // at that next level. With a maximum of 10, level 8 adds entry 9 and level 9 adds nothing.
        if (e < 0 || e + 1 >= top) continue;
        const auto next = static_cast<uint32_t>(e + 1);
        cost += record->value({DataKeys::BuildingCost, next}).asInt();
        exp += record->value({DataKeys::BuildingExp, next}).asInt();
    }
    if (experience) *experience = exp;
    return true;
}

void MoatController::onGameObjectGone(GameObject* object) {
    std::erase(pieces_, object);
    // The rest cell is found by the object's id, so the object must still be readable here. Losing
    // the anchor leaves the other pieces held, but lineUpgradeCost then answers false.
    if (isLinePiece(object)) {
        std::erase(line_, object);
        restCells_.erase(object->ID());
    }
    if (anchor_ == object) anchor_ = nullptr;
}
