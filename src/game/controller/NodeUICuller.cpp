/*
 * Decides, node by node, what is left out when a scene object is drawn inside a widget. Hidden
 * nodes, bars, text and the selection arrow are sorted out first. After that flag splits the path:
 * a building returns before the tests for the other state marks, the house views and the stored
 * sprite are reached.
 */
#include "src/game/controller/NodeUICuller.h"

#include "Kestrel/src/common/HashString.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "src/world/GameWorld.h"
#include "src/world/SceneCreator.h"

namespace {

// The labels a preview leaves out, hashed once.
struct CullerNames {
    kestrel::HashString house{"house"};
    kestrel::HashString stored{"stored"};
    kestrel::HashString townhallText{"townhall_text"};
    kestrel::HashString boost{"boost"};
    kestrel::HashString collect{"collect"};
    kestrel::HashString work{"work"};
    kestrel::HashString destroyed{"destroyed"};
    kestrel::HashString trigger{"trigger"};
    kestrel::HashString active{"active"};
    kestrel::HashString activeAni{"active_ani"};
    kestrel::HashString front{"9"};
};

const CullerNames& cullerNames() {
    static const CullerNames names;
    return names;
}

// The direction children of a building's "house" node come sixteen at a time.
constexpr size_t kCulledHouseDirections = 16;

}  // namespace

bool NodeUICuller::cull(kestrel::Node2D* node) {
    if (!node || !node->getVisible()) return true;
    if (dynamic_cast<kestrel::ProgressNode*>(node) || dynamic_cast<kestrel::StaticTextNode*>(node)) return true;
    if (const SceneCreator* creator = GameWorld::instance().sceneCreator()) {
        if (node == static_cast<kestrel::Node2D*>(creator->quadArrow())) return true;
    }
    const CullerNames& n = cullerNames();
    const kestrel::HashString& id = node->getId();
    if (flag) return id == n.townhallText || id == n.boost;
    if (id == n.boost || id == n.collect || id == n.work || id == n.destroyed || id == n.trigger || id == n.active ||
        id == n.activeAni) {
        return true;
    }
    const kestrel::Node2D* parent = node->getParent();
    // Only a house with exactly sixteen children is taken as a set of directions, of which the
    // front one stays; with another count this test leaves its children alone.
    if (parent && parent->getId() == n.house && parent->children().size() == kCulledHouseDirections && !(id == n.front)) {
        return true;
    }
    if (id == n.stored) {
        // This changes the node itself, not a copy, so the sprite stays stopped at frame 0 in the
        // scene too until something starts it again.
        if (auto* sprite = dynamic_cast<kestrel::SpriteNode*>(node)) {
            sprite->stop();
            sprite->setCurFrame(0);
        }
    }
    return false;
}
