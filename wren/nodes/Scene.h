#pragma once

#include "wren/nodes/Node.h"

namespace wren {

// The root of a node tree that the director runs; as big as the window.
class Scene : public Node {
public:
    static Scene* create();

    ~Scene() override = default;

    std::string getDescription() const override;
    Scene* getScene() const override { return const_cast<Scene*>(this); }

    bool init() override;

protected:
    Scene();
};

}  // namespace wren
