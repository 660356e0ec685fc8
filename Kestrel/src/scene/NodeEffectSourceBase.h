#pragma once

#include <string>

#include "Kestrel/src/scene/EffectSource.h"
#include "Kestrel/src/scene/Node2D.h"

namespace kestrel {

class ISceneManager;

// What the node and particle sources share: a scene node of their own, placed
// by two translate units (the position, then the offset), shown under the scene's
// root while it plays. Without a node every operation does nothing.
class NodeEffectSourceBase : public EffectSource {
public:
    ~NodeEffectSourceBase() override = default;

    Vector2F getPosition() override;
    void setPosition(const Vector2F& position) override;
    Vector2F getOffset() override;
    void setOffset(const Vector2F& offset) override;
    void setZ(int z) override;
    bool getVisible() override { return mNode && mNode->getVisible(); }
    void setVisible(bool visible) override;

    Node2D* getNode() const { return mNode.get(); }
    const std::string& getFile() const { return mFile; }

protected:
    NodeEffectSourceBase() = default;

    static ISceneManager* sceneManager();
    static Node2D* sceneRoot();
    void addToScene();
    void removeFromScene();
    // Clears the node's units and adds the source's own: scale and rotation for a
    // node source, then the position and the offset for both.
    void addUnits(bool scaleAndRotation);
    // Z and layer of the template's node, then the units.
    void takeTemplate(const Node2D& templateNode, bool scaleAndRotation);

    ref_ptr<Node2D> mNode;
    std::string mFile;
    ref_ptr<ITransformUnit> mScale;
    ref_ptr<ITransformUnit> mRotate;
    ref_ptr<ITransformUnit> mPosition;
    ref_ptr<ITransformUnit> mOffset;
};

}  // namespace kestrel
