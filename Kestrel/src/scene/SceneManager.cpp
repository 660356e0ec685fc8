/*
 * Runs the scene: a repeating timer updates the node tree under the root, nodes are queued by
 * layer, and the queues are then drawn through the current renderer. init builds the root, camera
 * and renderers and starts the timer last; shutdown stops the timer first and then takes the rest
 * apart. Nodes are made from type names, kind codes or XML elements, which may nest up to a fixed
 * depth. Nodes can also be parked under their id for later use, or listed for removal at the next
 * tick. A fixed pool of UI renderers is lent to host nodes and taken back.
 */
#include "Kestrel/src/scene/SceneManager.h"

#include <pugixml.hpp>

#include <algorithm>

#include "Kestrel/src/common/Kestrel.h"
#include "Kestrel/src/common/Logger.h"
#include "Kestrel/src/common/XmlFile.h"
#include "Kestrel/src/scene/AnimationLib.h"
#include "Kestrel/src/scene/BillboardSet.h"
#include "Kestrel/src/scene/ImageNode.h"
#include "Kestrel/src/scene/ParticleNode.h"
#include "Kestrel/src/scene/ProgressNode.h"
#include "Kestrel/src/scene/SplineNode.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"
#include "Kestrel/src/scene/StreakNode.h"
#include "Kestrel/src/scene/UVImageNode.h"
#include "Kestrel/src/scene/WrenRender.h"
#include "Kestrel/src/scene/WrenUIRender.h"
#include "wren/base/Director.h"
#include "wren/platform/FileUtils.h"

namespace kestrel {
namespace {

constexpr const char* kSceneTag = "kestrel";

// The node kinds by type name and kind code; a kind without a name is made only by
// code, a name without a kind only from node files.
struct NodeKind {
    const char* typeName;
    int kind;
    Node2D* (*make)();
};

template <typename T>
Node2D* makeNode() {
    return new T();
}

const NodeKind kNodeKinds[] = {
    {"scene2d.node", Node2D::KIND_NODE, makeNode<Node2D>},
    {"scene2d.sprite", Node2D::KIND_SPRITE, makeNode<SpriteNode>},
    {"scene2d.image", Node2D::KIND_IMAGE, makeNode<ImageNode>},
    {"scene2d.progress", Node2D::KIND_PROGRESS, makeNode<ProgressNode>},
    {"scene2d.text", Node2D::KIND_TEXT, makeNode<StaticTextNode>},
    {nullptr, Node2D::KIND_SPLINE, makeNode<SplineNode>},
    {nullptr, Node2D::KIND_BILLBOARD, makeNode<BillboardSet>},
    {"scene2d.particle", Node2D::KIND_PARTICLE, makeNode<ParticleNode>},
    {"scene2d.uvimage", Node2D::KIND_UVIMAGE, makeNode<UVImageNode>},
    {"scene2d.streaknode", -1, makeNode<StreakNode>},
};

// The id and the manager are set before the node is handed out, so a load that follows can already
// use both.
ref_ptr<Node2D> newSceneNode(const NodeKind& kind, const std::string& name, ISceneManager* manager) {
    ref_ptr<Node2D> node(kind.make());
    node->setId(HashString(name));
    node->setSceneManager(manager);
    return node;
}

// The folder of a configuration or library path, with its '/'; empty for a bare
// file name, whose neighbours are then named as they are.
std::string folderOf(const std::string& path) {
    // A backslash counts only when the path has no '/': "a/b.xml" gives "a/", and "a\b.xml" gives
    // "a/" too.
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut) + "/";
}

}  // namespace

SceneManager::SceneManager() = default;

SceneManager::~SceneManager() { shutdown(); }

bool SceneManager::init(const std::string& configPath) {
    XmlFile config;
    if (!config.load(configPath)) return false;
    // The root marks an earlier init. It is torn down only once the new configuration has been
    // read, so a file that fails to load leaves the running scene as it was.
    if (root_) shutdown();

    animationLib_ = new AnimationLib();
    root_ = new Node2D();
    root_->setId(HashString(kRootName));
    root_->setSceneManager(this);

    mainRender_ = std::make_unique<WrenRender>(this);
    currentRender_ = mainRender_.get();
    uiRenders_ = new WrenUIRender[kUIRenders];
    ownCamera_ = new WrenCamera();
    setCamera(ownCamera_.get());

    const std::string folder = folderOf(configPath);
    for (const pugi::xml_node& child : config.document().document_element().children()) {
        const pugi::xml_attribute value = child.attribute("value");
        if (!value) continue;
        const std::string library = folder + value.value();
        // A name refused for leading out of the program's files has said so already.
        if (!animationLib_->load(library) && wren::FileUtils::getInstance()->isDataFilePathAllowed(library)) {
            Logger::instance()->warn(kSceneTag, "animation library '%s' could not be read", value.value());
        }
    }

    mainRender_->init(kMainCapacity);
    for (int i = 0; i < kUIRenders; ++i) {
        uiRenders_[i].init(kUICapacity);
        uiRenders_[i].setSceneManager(this);
        uiRenders_[i].setOwner(this);
        freeUIRenders_.push_back(&uiRenders_[i]);
    }

    wren::Director::getInstance()->setCustomRender(mainRender_.get());
    timeSystem_ = Kestrel::timeSystem();
    // The timer comes last, so that no tick can meet a half-built scene.
    if (timeSystem_) timeSystem_->addTimer(this, kTickMs, true);
    return true;
}

// Each step checks for null or works on an empty container, so a second call, such as the
// destructor's after an explicit shutdown, finds nothing to do. The timer goes first, so that no
// tick runs on what is being taken apart.
void SceneManager::shutdown() {
    if (timeSystem_) {
        timeSystem_->removeTimer(this);
        timeSystem_ = nullptr;
    }
    removeAllUnlinkNode();
    dying_.clear();
    for (auto& entry : layers_) entry.second.clear();
    onTop_.clear();
    if (root_) {
        root_->removeChildren();
        root_ = nullptr;
    }
    if (mainRender_) {
        // The director must not call a renderer that is gone.
        wren::Director* director = wren::Director::getInstance();
        // A renderer that someone else has set since init is left in place.
        if (director->getCustomRender() == mainRender_.get()) director->setCustomRender(nullptr);
        mainRender_.reset();
    }
    currentRender_ = nullptr;
    if (uiRenders_) {
        // The renderers are elements of one array, so each must leave its parent in the UI tree
        // before delete[], or the parent would keep a pointer to freed memory.
        for (int i = 0; i < kUIRenders; ++i) {
            uiRenders_[i].detach();
            uiRenders_[i].removeFromParent();
        }
        delete[] uiRenders_;
        uiRenders_ = nullptr;
    }
    freeUIRenders_.clear();
    attachedUIRenders_.clear();
    animationLib_ = nullptr;
    // A camera set from outside stays; the manager's own is about to be let go, so it must not
    // remain current.
    if (camera_ == ownCamera_.get()) camera_ = nullptr;
    ownCamera_ = nullptr;
}

bool SceneManager::loadScene(const std::string& path) {
    XmlFile file;
    if (!file.load(path)) return false;
    // A scene file's "Scene2D"/"SceneGraph" element builds nothing: scenes are made
    // from node files by the game.
    return true;
}

// Until a camera is set again, toScene and toScreen leave their output argument unchanged.
void SceneManager::reset() {
    removeAllUnlinkNode();
    camera_ = nullptr;
}

void SceneManager::sortNodes() {
    if (root_) root_->sortChildren();
}

// Returns the renderer it replaces, so that a caller can put it back when done, as onTimer does.
ISceneRender* SceneManager::setCurrentRender(ISceneRender* render) {
    ISceneRender* previous = currentRender_;
    currentRender_ = render;
    return previous;
}

void SceneManager::renderNow(Renderable* drawable) {
    if (drawable && currentRender_) drawable->submitRender(currentRender_);
}

// Being on top overrides the layer number: such a node is queued in onTop_ alone, which onTimer
// draws after the layers.
void SceneManager::addToLayer(Node2D* node) {
    if (!layerQueueing_ || !node) return;
    if (node->isOnTop()) {
        onTop_.add(node);
    } else {
        layers_[node->getLayer()].add(node);
    }
}

// One tick: empty the queues, remove the dying nodes, update the tree, draw what was queued, then
// update the attached UI renderers. Removal comes before the update so that a node listed since
// the last tick is neither updated nor queued again as part of the tree.
bool SceneManager::onTimer(uint64_t ms) {
    if (renderEnabled_ && mainRender_) mainRender_->reset();
    for (auto& entry : layers_) entry.second.clear();
    onTop_.clear();

    std::vector<ref_ptr<Node2D>> dying;
    // The list is swapped out because a removal may lead to another addDeadingNode. That node then
    // waits in the fresh list for the next tick, and the loop's vector does not change under it.
    dying.swap(dying_);
    dyingRefused_ = false;
    for (ref_ptr<Node2D>& node : dying) node->remove();
    dying.clear();

    if (sortRequested_) sortNodes();
    if (root_) root_->update(static_cast<uint32_t>(ms));

    // With rendering off the last batches stay on screen; drawing into them again
    // would pile this tick's vertices on top of them.
    if (renderEnabled_ && mainRender_) {
        ISceneRender* previous = setCurrentRender(mainRender_.get());
        for (auto& entry : layers_) entry.second.draw();
        onTop_.draw();
        setCurrentRender(previous);
    }
    // The groups hold their nodes for the tick only.
    for (auto& entry : layers_) entry.second.clear();
    onTop_.clear();
    for (WrenUIRender* render : attachedUIRenders_) render->update(static_cast<float>(ms));
    return true;
}

// ---- the factory --------------------------------------------------------------------------

ref_ptr<Node2D> SceneManager::createNode2D(const std::string& name, const std::string& typeName) {
    for (const NodeKind& kind : kNodeKinds) {
        if (kind.typeName && typeName == kind.typeName) return newSceneNode(kind, name, this);
    }
    return {};
}

ref_ptr<Node2D> SceneManager::createNode2D(const std::string& name, int code) {
    for (const NodeKind& kind : kNodeKinds) {
        // The test for 0 or more keeps a code of -1 from matching the streak node, whose -1 means
        // that it has no code.
        if (kind.kind >= 0 && kind.kind == code) return newSceneNode(kind, name, this);
    }
    return {};
}

ref_ptr<Node2D> SceneManager::createNode2D(const std::string& nodeFile) {
    // Node files are named by effect files, other node files and scripts, all of which
    // may have been downloaded.
    XmlFile file;
    if (!file.loadDataFile(nodeFile, "node file")) return {};
    ref_ptr<Node2D> node = loadNode2D(file.document().document_element());
    if (!node) Logger::instance()->error(kSceneTag, "node file '%s' builds no node", nodeFile.c_str());
    return node;
}

// Loading a node may come back here for the nodes inside it, and loadDepth_ counts the calls under
// way. Depths 0 to kMaxNodeDepth - 1 are read; a deeper element yields nothing and sets
// loadTooDeep_. The outermost call then drops the whole tree, even if the levels between accepted
// the missing child, and logs the error once.
ref_ptr<Node2D> SceneManager::loadNode2D(const pugi::xml_node& element) {
    if (!element) return {};
    if (loadDepth_ >= kMaxNodeDepth) {
        loadTooDeep_ = true;
        return {};
    }
    const bool outermost = loadDepth_ == 0;
    if (outermost) loadTooDeep_ = false;
    ++loadDepth_;
    ref_ptr<Node2D> node = readNodeElement(element);
    --loadDepth_;
    if (outermost && loadTooDeep_) {
        loadTooDeep_ = false;
        Logger::instance()->error(kSceneTag, "node %s: nested deeper than %d levels; not loaded",
                                  element.attribute("id").value(), kMaxNodeDepth);
        return {};
    }
    return node;
}

ref_ptr<Node2D> SceneManager::readNodeElement(const pugi::xml_node& element) {
    const pugi::xml_attribute type = element.attribute("t");
    const pugi::xml_attribute id = element.attribute("id");
    if (!type || !id) {
        // When both attributes are missing, the message names "t".
        Logger::instance()->error(kSceneTag, "node element <%s> without %s", element.name(), type ? "\"id\"" : "\"t\"");
        return {};
    }
    ref_ptr<Node2D> node = createNode2D(id.value(), std::string(type.value()));
    if (!node) {
        Logger::instance()->error(kSceneTag, "node %s: unknown type '%s'", id.value(), type.value());
        return {};
    }
    if (!node->load(element)) return {};
    return node;
}

// ---- camera ----------------------------------------------------------------------------------

void SceneManager::toScene(const Vector2F& screen, Vector2F& scene) {
    if (camera_) camera_->toScene(screen, scene);
}

void SceneManager::toScreen(const Vector2F& scene, Vector2F& screen) {
    if (camera_) camera_->toScreen(scene, screen);
}

// Moves p along the line from the view point through p to the height y = 0. With the view point at
// (0, 10, 0) and p at (2, 5, 0), d is (2, -5, 0) and t is 1, so p becomes (4, 0, 0).
bool SceneManager::projectToGround(float p[3]) {
    const float d[3] = {p[0] - viewPoint_[0], p[1] - viewPoint_[1], p[2] - viewPoint_[2]};
    // A line level with the ground has no single crossing; p is left as it was.
    if (d[1] == 0.0f) return false;
    const float t = (0.0f - p[1]) / d[1];
    for (int i = 0; i < 3; ++i) p[i] += t * d[i];
    return true;
}

void SceneManager::setViewPoint(float x, float y, float z) {
    viewPoint_[0] = x;
    viewPoint_[1] = y;
    viewPoint_[2] = z;
}

// ---- UI renderers ----------------------------------------------------------------------------

wren::Node* SceneManager::attachUIRender(wren::Node* host, Node2D* node, float distance, float,
                                         ISceneRenderCull* culler) {
    // A host has at most one renderer: attaching to the same host again reuses it with the new
    // node, distance and culler, and takes none from the free list.
    WrenUIRender* render = nullptr;
    for (WrenUIRender* attached : attachedUIRenders_) {
        if (attached->uiNode() == host) render = attached;
    }
    if (!render) {
        if (freeUIRenders_.empty()) {
            Logger::instance()->warn(kSceneTag, "all %d UI renderers are attached", kUIRenders);
            return nullptr;
        }
        render = freeUIRenders_.front();
        freeUIRenders_.erase(freeUIRenders_.begin());
        attachedUIRenders_.push_back(render);
    }
    render->attach(host, node, distance);
    render->setCuller(culler);
    // The manager keeps ownership. The result is what detachUIRender expects back.
    return render;
}

void SceneManager::detachUIRender(wren::Node* node) {
    auto* render = dynamic_cast<WrenUIRender*>(node);
    // A null pointer or a node of another class ends here, since the cast gives null for both.
    if (!render) return;
    auto it = std::find(attachedUIRenders_.begin(), attachedUIRenders_.end(), render);
    // A renderer that is not lent out must not enter the free list twice.
    if (it == attachedUIRenders_.end()) return;
    attachedUIRenders_.erase(it);
    render->detach();
    freeUIRenders_.push_back(render);
}

// ---- parked and dying nodes ---------------------------------------------------------------------

void SceneManager::addUnlinkNode(Node2D* node) {
    // The insert both tests and records: a node already parked is ignored, so it cannot be listed
    // twice and handed out twice.
    if (!node || !parkedNodes_.insert(node).second) return;
    node->releaseTexture(true);
    // Several nodes may share an id, so each id has a list. The id is read now; changing it while
    // the node is parked does not move the node to another list.
    parked_[node->getId().id()].emplace_back(node);
}

// Takes out the node parked last under the id and passes the manager's reference to the caller.
ref_ptr<Node2D> SceneManager::unlinkNodeById(uint32_t id) {
    auto it = parked_.find(id);
    if (it == parked_.end() || it->second.empty()) return {};
    ref_ptr<Node2D> node = std::move(it->second.back());
    it->second.pop_back();
    // Without this the node could not be parked again, as addUnlinkNode would take it for one
    // still parked.
    parkedNodes_.erase(node.get());
    if (it->second.empty()) parked_.erase(it);
    return node;
}

// Looks without taking: this is the node parked first under the id, and it stays parked. The
// pointer is borrowed and holds no reference.
Node2D* SceneManager::getUnlinkNode(uint32_t id) {
    auto it = parked_.find(id);
    return it == parked_.end() || it->second.empty() ? nullptr : it->second.front().get();
}

void SceneManager::removeAllUnlinkNode() {
    std::map<uint32_t, std::vector<ref_ptr<Node2D>>> parked;
    // The members are emptied before the loop, so a node parked while children are being removed
    // goes into the new map and does not disturb the one being walked.
    parked.swap(parked_);
    parkedNodes_.clear();
    for (auto& entry : parked) {
        for (ref_ptr<Node2D>& node : entry.second) node->removeChildren();
    }
}

void SceneManager::releaseUnlinkTextures() {
    for (auto& entry : parked_) {
        for (ref_ptr<Node2D>& node : entry.second) node->releaseTexture(true);
    }
}

// The list holds a reference, so the node lives at least until the next tick calls remove on it.
void SceneManager::addDeadingNode(Node2D* node) {
    if (!node) return;
    if (dying_.size() >= kMaxDyingNodes) {
        // Logged for the first refusal only; onTimer clears the flag when it takes the list.
        if (!dyingRefused_) Logger::instance()->error(kSceneTag, "refused: nodes to remove, past %zu this frame", kMaxDyingNodes);
        dyingRefused_ = true;
        return;
    }
    dying_.emplace_back(node);
}

// Goes down from node and returns the deepest pickable descendant reached, or null when no child
// is hit; node itself is never the result. At each level the first child whose box holds the point
// wins and its siblings are not tried, even if nothing below it is hit. A descendant outside its
// parent's box is therefore not found through that parent.
Node2D* SceneManager::pickNode(Node2D* node, const Vector2F& point) {
    if (!node) return nullptr;
    Node2D* picked = nullptr;
    Node2D* at = node;
    for (;;) {
        Node2D* next = nullptr;
        for (const ref_ptr<Node2D>& c : at->children()) {
            if (c->isPickable() && c->worldBox(true).isPointInside(point)) {
                next = c.get();
                break;
            }
        }
        if (!next) return picked;
        picked = next;
        at = next;
    }
}

}  // namespace kestrel
