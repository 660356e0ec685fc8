#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "Kestrel/src/scene/Node2D.h"

namespace pugi {
class xml_node;
}

namespace wren {
class Node;
}

namespace kestrel {

class AnimationLib;
class ISceneCamera;
class Renderable;

// The layer's own 2D scene: its root, the node factory and node files, the animation
// library, the renderers, the camera, and the parked and dying nodes.
class ISceneManager : public virtual IBase {
public:
    virtual bool init(const std::string& configPath) = 0;
    virtual void shutdown() = 0;
    virtual bool loadScene(const std::string& path) = 0;
    virtual void reset() = 0;
    virtual void enableRender(bool enabled) = 0;
    virtual void setNeedSort() = 0;
    virtual void sortNodes() = 0;
    virtual Node2D* rootNode() = 0;
    virtual void setCamera(ISceneCamera* camera) = 0;
    virtual ISceneCamera* getCamera() = 0;
    virtual bool cameraQuery() = 0;
    // Hands the drawable at once to the renderer that currently draws.
    virtual void renderNow(Renderable* drawable) = 0;
    virtual void addToLayer(Node2D* node) = 0;
    virtual void layerHook(Node2D* node) = 0;
    virtual AnimationLib* getAnimationLib() = 0;
    // Empty for an unknown type name or kind code; nothing is loaded.
    virtual ref_ptr<Node2D> createNode2D(const std::string& name, const std::string& typeName) = 0;
    virtual ref_ptr<Node2D> createNode2D(const std::string& name, int kind) = 0;
    // The node file's first element, built by `loadNode2D`.
    virtual ref_ptr<Node2D> createNode2D(const std::string& nodeFile) = 0;
    virtual ref_ptr<Node2D> loadNode2D(const pugi::xml_node& element) = 0;
    // Screen points run down from the top edge; without a camera nothing is written.
    virtual void toScene(const Vector2F& screen, Vector2F& scene) = 0;
    // Screen points run up from the bottom edge; without a camera nothing is written.
    virtual void toScreen(const Vector2F& scene, Vector2F& screen) = 0;
    // Shows the node's subtree inside `host`, seen from `distance`; the fourth
    // argument is not used. Null when all renderers are lent out.
    virtual wren::Node* attachUIRender(wren::Node* host, Node2D* node, float distance, float unused,
                                       ISceneRenderCull* culler) = 0;
    virtual bool uiRenderQuery() = 0;
    virtual void detachUIRender(wren::Node* render) = 0;
    virtual bool projectToGround(float point[3]) = 0;
    virtual void setViewPoint(float x, float y, float z) = 0;
    virtual const float* getViewPoint() const = 0;
    virtual void addUnlinkNode(Node2D* node) = 0;
    // The newest node parked under the id, taken out; empty when there is none.
    virtual ref_ptr<Node2D> unlinkNodeById(uint32_t id) = 0;
    // The oldest node parked under the id, left in place.
    virtual Node2D* getUnlinkNode(uint32_t id) = 0;
    virtual void removeAllUnlinkNode() = 0;
    virtual void releaseUnlinkTextures() = 0;
    virtual Node2D* pickNode(Node2D* node, const Vector2F& point) = 0;
    // Removed from its parent and released at the start of the next tick.
    virtual void addDeadingNode(Node2D* node) = 0;
};

}  // namespace kestrel
