#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "Kestrel/src/common/TimeSystem.h"
#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/RenderGroup.h"
#include "Kestrel/src/scene/WrenCamera.h"

namespace kestrel {

class AnimationLib;
class ISceneRender;
class WrenRender;
class WrenUIRender;

// The layer's scene, driven by a 40 ms timer: each tick drops the dying nodes, sorts
// the root's children by z, updates the tree and rebuilds the batches layer by
// layer; the director draws the latest batches every frame through the render hook.
class SceneManager : public ISceneManager, public ITimerCallBack {
public:
    static constexpr uint64_t kTickMs = 40;
    static constexpr int kUIRenders = 32;
    static constexpr uint32_t kMainCapacity = 1024;
    static constexpr uint32_t kUICapacity = 128;
    static constexpr const char* kRootName = "_ROOT_NODE";
    // Node elements are read recursively, each level a few frames of the stack; a
    // node tree nested deeper than this (node files named inside it count on) is
    // refused whole.
    static constexpr int kMaxNodeDepth = 256;

    SceneManager();
    ~SceneManager() override;

    bool init(const std::string& configPath) override;
    void shutdown() override;
    bool loadScene(const std::string& path) override;
    void reset() override;
    void enableRender(bool enabled) override { renderEnabled_ = enabled; }
    void setNeedSort() override { sortRequested_ = true; }
    void sortNodes() override;
    Node2D* rootNode() override { return root_.get(); }
    void setCamera(ISceneCamera* camera) override { camera_ = camera; }
    ISceneCamera* getCamera() override { return camera_; }
    bool cameraQuery() override { return false; }
    void renderNow(Renderable* drawable) override;
    void addToLayer(Node2D* node) override;
    void layerHook(Node2D*) override {}
    AnimationLib* getAnimationLib() override { return animationLib_.get(); }
    ref_ptr<Node2D> createNode2D(const std::string& name, const std::string& typeName) override;
    ref_ptr<Node2D> createNode2D(const std::string& name, int kind) override;
    ref_ptr<Node2D> createNode2D(const std::string& nodeFile) override;
    ref_ptr<Node2D> loadNode2D(const pugi::xml_node& element) override;
    void toScene(const Vector2F& screen, Vector2F& scene) override;
    void toScreen(const Vector2F& scene, Vector2F& screen) override;
    wren::Node* attachUIRender(wren::Node* host, Node2D* node, float distance, float unused,
                               ISceneRenderCull* culler) override;
    bool uiRenderQuery() override { return false; }
    void detachUIRender(wren::Node* render) override;
    bool projectToGround(float point[3]) override;
    void setViewPoint(float x, float y, float z) override;
    const float* getViewPoint() const override { return viewPoint_; }
    void addUnlinkNode(Node2D* node) override;
    ref_ptr<Node2D> unlinkNodeById(uint32_t id) override;
    Node2D* getUnlinkNode(uint32_t id) override;
    void removeAllUnlinkNode() override;
    void releaseUnlinkTextures() override;
    Node2D* pickNode(Node2D* node, const Vector2F& point) override;
    void addDeadingNode(Node2D* node) override;

    bool onTimer(uint64_t ms) override;

    // The renderer that drawables go to now: the main one, or a UI renderer while it
    // rebuilds its subtree. Returns the previous one.
    ISceneRender* setCurrentRender(ISceneRender* render);
    ISceneRender* currentRender() const { return currentRender_; }
    // While off, nodes do not queue themselves into the layers.
    void setLayerQueueing(bool on) { layerQueueing_ = on; }
    WrenRender* mainRender() const { return mainRender_.get(); }
    bool isRenderEnabled() const { return renderEnabled_; }
    size_t freeUIRenders() const { return freeUIRenders_.size(); }
    size_t attachedUIRenders() const { return attachedUIRenders_.size(); }
    size_t dyingCount() const { return dying_.size(); }
    // The most nodes one frame removes: the list empties each frame, but a script could
    // hand one node over without end within a call.
    static constexpr size_t kMaxDyingNodes = 16384;
    const std::map<int32_t, RenderGroup>& layerGroups() const { return layers_; }

private:
    // One node element and, through the node's reader, its children.
    ref_ptr<Node2D> readNodeElement(const pugi::xml_node& element);

    ref_ptr<WrenCamera> ownCamera_;
    ISceneCamera* camera_ = nullptr;
    std::unique_ptr<WrenRender> mainRender_;
    WrenUIRender* uiRenders_ = nullptr;
    std::vector<WrenUIRender*> freeUIRenders_;
    std::vector<WrenUIRender*> attachedUIRenders_;
    ISceneRender* currentRender_ = nullptr;
    bool layerQueueing_ = true;
    bool renderEnabled_ = true;
    bool sortRequested_ = true;
    ref_ptr<Node2D> root_;
    ref_ptr<AnimationLib> animationLib_;
    float viewPoint_[3] = {-100.0f, 150.0f, 100.0f};
    std::map<uint32_t, std::vector<ref_ptr<Node2D>>> parked_;
    std::vector<ref_ptr<Node2D>> dying_;
    // The parked nodes: a node is parked once, however often the scripts hand it over,
    // so the list never outgrows the nodes there are.
    std::unordered_set<const Node2D*> parkedNodes_;
    // Whether this frame's list refused a node (logged once a frame, not once a node).
    bool dyingRefused_ = false;
    std::map<int32_t, RenderGroup> layers_;
    RenderGroup onTop_;
    TimeSystem* timeSystem_ = nullptr;
    // Node elements being read, and whether one of them nested too deep.
    int loadDepth_ = 0;
    bool loadTooDeep_ = false;
};

}  // namespace kestrel
