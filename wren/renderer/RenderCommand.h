#pragma once

#include <cstdint>

namespace wren {

// A drawing request filled by a node during the visit and executed by the renderer
// after it. The node owns the command; it must outlive the frame's render.
class RenderCommand {
public:
    enum class Type : int32_t {
        UNKNOWN = 0,
        QUAD = 1,
        CUSTOM = 2,
        BATCH = 3,
        GROUP = 4,
        MESH = 5,
    };

    virtual ~RenderCommand() = default;

    Type getType() const { return type_; }
    float getGlobalOrder() const { return globalOrder_; }

protected:
    RenderCommand() = default;

    Type type_ = Type::UNKNOWN;
    float globalOrder_ = 0.0f;
};

}  // namespace wren
