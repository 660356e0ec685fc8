#pragma once

#include "Kestrel/src/scene/Node2D.h"

// Draws a scene node inside a widget without what belongs to the scene only: hidden
// nodes, bars, labels and the selection frame always; for a building only its
// town-hall text and boost marks, for anything else (spells) every state mark, and of
// a sixteen-direction "house" its front view "9" only.
class NodeUICuller : public kestrel::ISceneRenderCull {
public:
    // True: the node and its subtree are not drawn.
    bool cull(kestrel::Node2D* node) override;

    // Set for buildings (the preview's isSpell false).
    bool flag = false;
};
