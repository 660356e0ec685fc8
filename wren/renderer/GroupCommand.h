#pragma once

#include "wren/base/Ref.h"
#include "wren/renderer/RenderCommand.h"

#include <unordered_map>

namespace wren {

// Hands out render-queue ids to group commands; ids and their queues are reused,
// never freed.
class GroupCommandManager : public Ref {
public:
    GroupCommandManager();
    int getGroupID();
    void releaseGroupID(int groupID);

private:
    std::unordered_map<int, bool> groupMapping_;
};

// Draws a render queue of its own at its place in the parent queue.
class GroupCommand : public RenderCommand {
public:
    GroupCommand();
    ~GroupCommand() override;

    void init(float globalOrder);
    int getRenderQueueID() const { return renderQueueID_; }

private:
    int renderQueueID_ = 0;
};

}  // namespace wren
