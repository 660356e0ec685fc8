#pragma once

#include "wren/nodes/Node.h"

namespace wren {

// A node with a second child list that belongs to the node itself: a widget keeps
// the renderers that draw it here, out of reach of code that walks, searches or
// clears its ordinary children. Protected children draw, live and cascade like
// ordinary ones, interleaved with them by z order.
class ProtectedNode : public Node {
public:
    static ProtectedNode* create();

    ~ProtectedNode() override;

    virtual void addProtectedChild(Node* child);
    virtual void addProtectedChild(Node* child, int32_t localZOrder);
    virtual void addProtectedChild(Node* child, int32_t localZOrder, int32_t tag);
    virtual Node* getProtectedChildByTag(int32_t tag);
    virtual void removeProtectedChild(Node* child, bool cleanup = true);
    virtual void removeProtectedChildByTag(int32_t tag, bool cleanup = true);
    virtual void removeAllProtectedChildren();
    virtual void removeAllProtectedChildrenWithCleanup(bool cleanup);
    virtual void reorderProtectedChild(Node* child, int32_t localZOrder);
    virtual void sortAllProtectedChildren();

    const Vector<Node*>& getProtectedChildren() const { return protectedChildren_; }

    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Node::visit;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void cleanup() override;

    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;

protected:
    ProtectedNode() = default;

    void disableCascadeColor() override;
    // The children (sorted) and the node in drawing order: ordinary children below
    // zero, protected children below zero, the node, then the protected and the
    // ordinary children at zero and above. The node's matrix must be current.
    void drawChildrenAndSelf(Renderer* renderer, uint32_t flags);

    Vector<Node*> protectedChildren_;
    bool reorderProtectedChildDirty_ = false;
};

}  // namespace wren
