/*
 * Builds a textured square for a guild icon under the scene root and takes it off again. The
 * caller keeps the returned reference and hands it back for removal.
 */
#include "src/world/visuals/DropMarker.h"

#include <string>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/Node2D.h"
#include "src/ui/TroopTableView.h"
#include "src/world/visuals/SceneIconMan.h"
#include "src/world/visuals/TextureController.h"

namespace {

constexpr float kHalfSide = 0.3f;
constexpr int32_t kLayer = 6;

}  // namespace

kestrel::ref_ptr<kestrel::ImageNode> makeDropMarker(int32_t guildIcon, const kestrel::Vector2F& at) {
    std::string frame = guildIcon == -1 ? std::string(TroopTableView::kUnknownGuildIcon)
                                        : TextureController::instance()->getGuildIcon(guildIcon);
    kestrel::ISceneManager* scene = kestrel::Kestrel::sceneMgr();
    // Checked before a node is created, so an empty frame name leaves nothing to undo.
    if (!scene || !scene->rootNode() || frame.empty()) return nullptr;
    kestrel::ref_ptr<kestrel::ImageNode> node =
        dynamic_cast<kestrel::ImageNode*>(scene->createNode2D("dropMarker", kestrel::Node2D::KIND_IMAGE).get());
    if (!node) return nullptr;
    const float h = kHalfSide;
    // Two triangles sharing the diagonal from (-0.3, 0.3) to (0.3, -0.3).
    const kestrel::Vector2F corners[6] = {{-h, h}, {h, h}, {h, -h}, {-h, h}, {h, -h}, {-h, -h}};
    node->resizeVertex(6);
    for (int i = 0; i < 6; ++i) node->setVertexPos(corners[i], i);
    // Comes before addChild(), so on failure the node is dropped without having been hung under
    // the root.
    if (!SceneIconMan::instance()->appendAtWren(node.get(), frame)) return nullptr;
    node->setLayer(kLayer);
    node->setZ(0);
    node->addTransformUnit(kestrel::TU_TRANSLATE)->setTranslate(at);
    scene->rootNode()->addChild(node.get());
    return node;
}

void removeDropMarker(kestrel::ref_ptr<kestrel::ImageNode>& marker) {
    if (!marker) return;
    // A marker that has already left its parent only loses its reference.
    if (kestrel::Node2D* parent = marker->getParent()) parent->removeChild(marker.get());
    marker = nullptr;
}
