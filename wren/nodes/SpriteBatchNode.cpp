/*
 * Draws a subtree of sprites with one command by keeping their quads side by side in a texture
 * atlas. For sprites taken in by addChild, three things stay in step: the slot in descendants_,
 * the quad at the same index in the atlas, and the atlas index stored in the sprite. Adding only
 * appends and marks the order dirty; the next visit sorts the children, moves quads into drawing
 * order, lets the children update their transforms and then queues the command. Owners that place
 * quads themselves use the last three methods, which bypass that bookkeeping.
 */
#include "wren/nodes/SpriteBatchNode.h"

#include <algorithm>

#include "wren/base/Director.h"
#include "wren/nodes/Sprite.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/renderer/TextureCache.h"

namespace wren {

namespace {
// How many children ahead a draw asks for a child's lines (see Node::prefetchForVisit).
constexpr ssize_t kUpdateAhead = 4;
}  // namespace

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity) {
    auto* batch = new SpriteBatchNode();
    if (!batch->initWithTexture(texture, capacity)) {
        // Not autoreleased yet, so the failed node is deleted directly.
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity) {
    auto* batch = new SpriteBatchNode();
    if (!batch->initWithFile(fileImage, capacity)) {
        delete batch;
        return nullptr;
    }
    batch->autorelease();
    return batch;
}

SpriteBatchNode::~SpriteBatchNode() { safeRelease(textureAtlas_); }

bool SpriteBatchNode::init() {
    auto* texture = new Texture2D();
    texture->autorelease();
    return initWithTexture(texture, 0);
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity) {
    // A file that does not load gives no batch node rather than one without texture.
    return initWithTexture(Director::getInstance()->getTextureCache()->addImage(fileImage), capacity);
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity) {
    if (!texture) return false;
    blendFunc_ = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    // Runs before the atlas is built, so the atlas and both reserve calls see 29 rather than 0.
    if (capacity == 0) capacity = DEFAULT_CAPACITY;
    // Lets a repeated init replace the atlas without leaking the earlier one.
    safeRelease(textureAtlas_);
    textureAtlas_ = new TextureAtlas();
    textureAtlas_->initWithTexture(texture, capacity);
    updateBlendFunc();
    children_.reserve(capacity);
    descendants_.reserve(static_cast<size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"));
    return true;
}

void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas) { assignRetained(textureAtlas_, textureAtlas); }

// Needs a successful init first, since textureAtlas_ is null until then.
Texture2D* SpriteBatchNode::getTexture() const { return textureAtlas_->getTexture(); }

void SpriteBatchNode::setTexture(Texture2D* texture) {
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}

void SpriteBatchNode::updateBlendFunc() {
    Texture2D* texture = textureAtlas_->getTexture();
    if (!texture || !texture->hasPremultipliedAlpha()) blendFunc_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

std::string SpriteBatchNode::getDescription() const { return formatString("<SpriteBatchNode | tag = %d>", tag_); }

// Children

bool SpriteBatchNode::acceptsSprite(const Sprite* sprite) const {
    if (!sprite) {
        log("SpriteBatchNode only takes sprites as children");
        return false;
    }
    const Texture2D* mine = textureAtlas_->getTexture();
    const Texture2D* theirs = sprite->getTexture();
    // Textures are compared by name, not by pointer, so two texture objects sharing a name match.
    if (!mine || !theirs || mine->getName() != theirs->getName()) {
        log("SpriteBatchNode only takes sprites of its own texture");
        return false;
    }
    for (Node* child : sprite->getChildren()) {
        // A child that is no sprite casts to null and is refused by the first check, which refuses
        // the whole subtree.
        if (!acceptsSprite(dynamic_cast<Sprite*>(child))) return false;
    }
    return true;
}

void SpriteBatchNode::addChild(Node* child, int32_t zOrder, int32_t tag) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    // Both tests come before any change, so a refused child leaves the child list and the atlas as
    // they were. A null child stops at acceptsSprite.
    if (!acceptsSprite(sprite) || closesLoop(child)) return;
    Node::addChild(child, zOrder, tag);
    appendChild(sprite);
}

void SpriteBatchNode::addChild(Node* child, int32_t zOrder, const std::string& name) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (!acceptsSprite(sprite) || closesLoop(child)) return;
    Node::addChild(child, zOrder, name);
    appendChild(sprite);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // Must precede Node::removeChild, which may drop the last reference to the sprite while its
    // index and children are still needed.
    if (auto* sprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(sprite);
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup) {
    // descendants_ holds plain pointers, so the sprites are detached before the node lets go of
    // its children.
    for (Sprite* sprite : descendants_) sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    descendants_.clear();
    textureAtlas_->removeAllQuads();
}

void SpriteBatchNode::reorderChild(Node* child, int32_t zOrder) {
    if (zOrder == child->getLocalZOrder()) return;
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::increaseAtlasCapacity() {
    // Grows by about a third: 29 becomes 30 * 4 / 3 = 40. The + 1 makes small sizes grow too, 0 to
    // 1 and 1 to 2.
    const ssize_t quantity = (textureAtlas_->getCapacity() + 1) * 4 / 3;
    textureAtlas_->resizeCapacity(quantity);
}

// Appends parent before children whatever their Z; the dirty flag makes sortAllChildren put them
// in drawing order later.
void SpriteBatchNode::appendChild(Sprite* sprite) {
    reorderChildDirty_ = true;
    sprite->setBatchNode(this);
    sprite->setDirty(true);

    if (textureAtlas_->getTotalQuads() == textureAtlas_->getCapacity()) increaseAtlasCapacity();

    descendants_.push_back(sprite);
    const auto index = static_cast<ssize_t>(descendants_.size()) - 1;
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    textureAtlas_->insertQuad(&quad, index);

    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) appendChild(childSprite);
    }
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite) {
    textureAtlas_->removeQuadAtIndex(sprite->getAtlasIndex());
    sprite->setBatchNode(nullptr);

    auto it = std::find(descendants_.begin(), descendants_.end(), sprite);
    if (it != descendants_.end()) {
        // The atlas closes the gap, so later sprites move down by one: with index 2 of 0 to 4
        // removed, 3 and 4 become 2 and 3. The recursion below relies on this, as it reads each
        // child's index afresh.
        for (auto next = it + 1; next != descendants_.end(); ++next) {
            (*next)->setAtlasIndex((*next)->getAtlasIndex() - 1);
        }
        descendants_.erase(it);
    }

    for (Node* child : sprite->getChildren()) {
        if (auto* childSprite = dynamic_cast<Sprite*>(child)) removeSpriteFromAtlas(childSprite);
    }
}

// Ordering

void SpriteBatchNode::sortAllChildren() {
    if (!reorderChildDirty_) return;
    sortNodes(children_);
    if (!children_.empty()) {
        // Every level has to be in Z order before indices are handed out, because updateAtlasIndex
        // walks the children as they stand.
        for (Node* child : children_) child->sortAllChildren();
        ssize_t index = 0;
        for (Node* child : children_) updateAtlasIndex(static_cast<Sprite*>(child), &index);
    }
    reorderChildDirty_ = false;
}

// Numbers a subtree in drawing order: children with negative Z, the sprite itself, then the rest.
// Starting at 5, a sprite with children at Z -1 and 2 gives the first child 5, itself 6 and the
// second child 7.
void SpriteBatchNode::updateAtlasIndex(Sprite* sprite, ssize_t* curIndex) {
    auto place = [this, curIndex](Sprite* s) {
        const ssize_t oldIndex = s->getAtlasIndex();
        s->setAtlasIndex(*curIndex);
        s->setOrderOfArrival(0);
        // Slots below *curIndex are final; the sprite found in this one moves to the slot just
        // vacated.
        if (oldIndex != *curIndex) swap(oldIndex, *curIndex);
        ++*curIndex;
    };

    const Vector<Node*>& children = sprite->getChildren();
    if (children.empty()) {
        place(sprite);
        return;
    }
    bool pending = true;
    if (children.front()->getLocalZOrder() >= 0) {
        place(sprite);
        pending = false;
    }
    for (Node* child : children) {
        if (pending && child->getLocalZOrder() >= 0) {
            place(sprite);
            pending = false;
        }
        updateAtlasIndex(static_cast<Sprite*>(child), curIndex);
    }
    // Reached with pending still set when all children have negative Z, so the sprite is drawn
    // last.
    if (pending) place(sprite);
}

// Exchanges two quads and their descendants_ entries. Only the displaced sprite gets its index
// here, as place has already set the other one's.
void SpriteBatchNode::swap(ssize_t oldIndex, ssize_t newIndex) {
    V3F_C4B_T2F_Quad* quads = textureAtlas_->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    descendants_[static_cast<size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(descendants_[static_cast<size_t>(oldIndex)], descendants_[static_cast<size_t>(newIndex)]);
}

// Drawing

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // Comes before draw so that the quads are in their final slots when the command is queued. A
    // hidden node returns earlier and keeps its order dirty until it is shown.
    sortAllChildren();
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);
    draw(renderer, modelViewTransform_, flags);
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, uint32_t /*flags*/) {
    if (textureAtlas_->getTotalQuads() == 0) return;
    // The children are all sprites (addChild takes no other node).
    for (ssize_t i = 0; i < children_.size(); ++i) {
        // With six children, passes 0 and 1 ask for children 4 and 5, and later passes ask for
        // nothing.
        if (i + kUpdateAhead < children_.size()) {
            Sprite::prefetchForBatchUpdate(static_cast<const Sprite*>(children_.at(i + kUpdateAhead)));
        }
        children_.at(i)->updateTransform();
    }
    batchCommand_.init(globalZOrder_, getGLProgram(), blendFunc_, textureAtlas_, transform);
    // The renderer is handed a pointer, so the command is a member that outlives this call.
    renderer->addCommand(&batchCommand_);
}

// Quads managed by their owner

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index) {
    // One growth step may not reach the index: for index 50, a capacity of 29 goes to 40 and then
    // 54.
    while (index >= textureAtlas_->getCapacity() || textureAtlas_->getCapacity() == textureAtlas_->getTotalQuads()) {
        increaseAtlasCapacity();
    }
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    const V3F_C4B_T2F_Quad quad = sprite->getQuad();
    textureAtlas_->insertQuad(&quad, index);
    sprite->setDirty(true);
    // Done at once because draw updates only children_, which this sprite does not join.
    sprite->updateTransform();
}

SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int32_t z, int32_t aTag) {
    if (!child || closesLoop(child)) return this;
    // z serves as both atlas index and local Z. Inserting before the first descendant whose index
    // is not smaller keeps the list ordered: among 0, 2 and 5, a z of 3 lands before 5.
    child->setAtlasIndex(z);
    auto it = std::find_if(descendants_.begin(), descendants_.end(),
                           [z](const Sprite* s) { return s->getAtlasIndex() >= z; });
    descendants_.insert(it, child);
    // Calls the base version, since this class's addChild would append a quad.
    Node::addChild(child, z, aTag);
    // Clears the dirty flag so that the next sort does not renumber sprites and swap quads placed
    // by their owner.
    reorderBatch(false);
    return this;
}

// Later descendants keep their indices, unlike in removeSpriteFromAtlas. A sprite not listed in
// descendants_ is ignored.
void SpriteBatchNode::removeSpriteWithoutQuad(Sprite* child, bool cleanup) {
    auto it = std::find(descendants_.begin(), descendants_.end(), child);
    if (it == descendants_.end()) return;
    descendants_.erase(it);
    child->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
}

}  // namespace wren
