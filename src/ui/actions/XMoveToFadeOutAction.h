#pragma once

#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"
#include "wren/actions/ActionInterval.h"

namespace kestrel {
class ITransformUnit;
class Node2D;
}  // namespace kestrel

// Moves a node of the engine layer's scene from one point to another through a
// translation unit of its own, fades a drawable node (usually the moved node or one of
// its children) out over the same time, and takes the node out of its parent at the
// end. The wren node it runs on only paces it.
//
// It holds the node and the drawable until it ends: a screen that closes meanwhile may
// let go of them, and a stopped action still takes its node out when it goes.
class XMoveToFadeOutAction : public wren::ActionInterval {
public:
    static XMoveToFadeOutAction* create(kestrel::Node2D* node, kestrel::Node2D* drawable,
                                        const kestrel::Vector2F& from, const kestrel::Vector2F& to, float duration);

    ~XMoveToFadeOutAction() override;

    XMoveToFadeOutAction* reverse() const override { return nullptr; }
    void update(float t) override;

    // Null once the node has been taken out.
    kestrel::Node2D* node() const { return node_.get(); }

private:
    XMoveToFadeOutAction() = default;
    void takeNodeOut();

    kestrel::ref_ptr<kestrel::Node2D> node_;
    kestrel::ref_ptr<kestrel::Node2D> drawable_;
    kestrel::ref_ptr<kestrel::ITransformUnit> unit_;
    kestrel::Vector2F from_;
    kestrel::Vector2F delta_;
};
