#pragma once

#include <cstdint>
#include <vector>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/Vector2F.h"

namespace wren {
class GLProgram;
}

namespace kestrel {

class ISceneRender;

// What every drawable node adds to the node: its vertices in the node's own space,
// its colour, how its vertices form triangles and the program it is drawn with.
class Renderable {
public:
    // Handed to the renderer with polygon submissions: the vertices form a triangle
    // strip; any other value makes a triangle list.
    static constexpr uint32_t kDrawStrip = 1;

    virtual ~Renderable() = default;

    virtual void submitRender(ISceneRender*) {}
    virtual Vector2F* texcoord(int) { return nullptr; }
    // Overwrites vertex i; an index outside the vertices is ignored.
    virtual void setVertex(int i, const Vector2F& v) {
        if (i >= 0 && static_cast<size_t>(i) < vertices_.size()) vertices_[static_cast<size_t>(i)] = v;
    }

    void setColor(const ColorI& colour) { colour_ = colour; }
    const ColorI& getColor() const { return colour_; }
    // Null outside the vertices.
    Vector2F* vertex(int i) {
        return i >= 0 && static_cast<size_t>(i) < vertices_.size() ? &vertices_[static_cast<size_t>(i)] : nullptr;
    }
    std::vector<Vector2F>& vertices() { return vertices_; }
    const std::vector<Vector2F>& vertices() const { return vertices_; }
    uint32_t getDrawMode() const { return drawMode_; }
    void setDrawMode(uint32_t mode) { drawMode_ = mode; }
    wren::GLProgram* getProgram() const { return program_; }
    void setProgram(wren::GLProgram* program) { program_ = program; }

    bool copyRenderable(Renderable* target) const {
        if (!target) return false;
        target->vertices_ = vertices_;
        target->colour_ = colour_;
        target->program_ = program_;
        target->drawMode_ = drawMode_;
        return true;
    }

protected:
    std::vector<Vector2F> vertices_;
    ColorI colour_ = ColorI::White;
    uint32_t drawMode_ = 0;
    // The engine's program cache keeps it; null means the renderer's default.
    wren::GLProgram* program_ = nullptr;
};

}  // namespace kestrel
