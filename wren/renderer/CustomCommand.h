#pragma once

#include "wren/renderer/RenderCommand.h"

#include <functional>

namespace wren {

// Runs its owner's drawing code at its place in the frame.
class CustomCommand : public RenderCommand {
public:
    CustomCommand() { type_ = Type::CUSTOM; }

    void init(float globalOrder) { globalOrder_ = globalOrder; }
    void execute() {
        if (func) func();
    }

    std::function<void()> func;
};

}  // namespace wren
