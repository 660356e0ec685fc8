/*
 * Gives group commands their render queue ids and recycles them, so that a queue is created only
 * when no known id is free. The map marks an id true while a command holds it.
 */
#include "wren/renderer/GroupCommand.h"

#include "wren/base/Director.h"
#include "wren/renderer/Renderer.h"

namespace wren {

namespace {
GroupCommandManager* groupManager() { return Director::getInstance()->getRenderer()->getGroupCommandManager(); }
}  // namespace

GroupCommandManager::GroupCommandManager() { groupMapping_.max_load_factor(1.0f); }

int GroupCommandManager::getGroupID() {
    for (auto& [id, used] : groupMapping_) {
        if (!used) {
            used = true;
            return id;
        }
    }
    const int newID = Director::getInstance()->getRenderer()->createRenderQueue();
    groupMapping_[newID] = true;
    return newID;
}

void GroupCommandManager::releaseGroupID(int groupID) { groupMapping_[groupID] = false; }

GroupCommand::GroupCommand() {
    type_ = Type::GROUP;
    renderQueueID_ = groupManager()->getGroupID();
}

GroupCommand::~GroupCommand() {
    // Without a renderer there is no manager to take the id back.
    if (Renderer* renderer = Director::getInstance()->getRenderer()) {
        renderer->getGroupCommandManager()->releaseGroupID(renderQueueID_);
    }
}

void GroupCommand::init(float globalOrder) {
    globalOrder_ = globalOrder;
    GroupCommandManager* manager = groupManager();
    // Released first, so getGroupID finds at least this id free and init adds no queue; the id it
    // returns may still differ from the old one.
    manager->releaseGroupID(renderQueueID_);
    renderQueueID_ = manager->getGroupID();
}

}  // namespace wren
