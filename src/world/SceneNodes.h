#pragma once

#include "Kestrel/src/scene/Node2D.h"

// Takes the node out of its parent, when it has one (Node2D::remove warns when not).
inline void detachFromParent(kestrel::Node2D* node) {
    if (node && node->getParent()) node->getParent()->removeChild(node);
}
