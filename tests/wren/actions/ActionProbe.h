#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "wren/actions/ActionInterval.h"
#include "wren/actions/ActionManager.h"
#include "wren/base/Ref.h"
#include "wren/nodes/Node.h"

namespace wren::test {

// An interval action that writes every call it receives to a shared log, e.g.
// "a:start", "a:step", "a:update(0.5)", "a:isDone", "a:stop", and can run a hook
// inside its step. Its clones and reverses share the log and the name.
class ActionProbe : public ActionInterval {
public:
    using Hook = std::function<void(ActionProbe*)>;

    static ActionProbe* create(float duration, const std::string& name, std::vector<std::string>* log,
                               Hook onStep = {}) {
        auto* probe = new ActionProbe();
        probe->initWithDuration(duration);
        probe->name_ = name;
        probe->log_ = log;
        probe->onStep_ = std::move(onStep);
        probe->autorelease();
        return probe;
    }

    ~ActionProbe() override {
        if (destroyed_) *destroyed_ = true;
    }

    void watchDestruction(bool* flag) { destroyed_ = flag; }

    ActionProbe* clone() const override { return create(duration_, name_, log_, onStep_); }
    ActionProbe* reverse() const override { return clone(); }

    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        log_->push_back(name_ + ":start");
    }
    void stop() override {
        log_->push_back(name_ + ":stop");
        ActionInterval::stop();
    }
    void step(float dt) override {
        log_->push_back(name_ + ":step");
        ActionInterval::step(dt);
        if (onStep_) onStep_(this);
    }
    bool isDone() const override {
        log_->push_back(name_ + ":isDone");
        return ActionInterval::isDone();
    }
    void update(float t) override {
        lastUpdate_ = t;
        log_->push_back(name_ + ":update(" + formatString("%g", t) + ")");
    }

    float lastUpdate() const { return lastUpdate_; }

private:
    ActionProbe() = default;

    std::string name_;
    std::vector<std::string>* log_ = nullptr;
    Hook onStep_;
    bool* destroyed_ = nullptr;
    float lastUpdate_ = -1.0f;
};

// A node that reports its destruction.
class WatchedNode : public Node {
public:
    static WatchedNode* create(bool* destroyed) {
        auto* node = new WatchedNode();
        node->destroyed_ = destroyed;
        node->init();
        node->autorelease();
        return node;
    }
    ~WatchedNode() override {
        if (destroyed_) *destroyed_ = true;
    }

private:
    WatchedNode() = default;
    bool* destroyed_ = nullptr;
};

// A fresh action manager and a retained node for each test, with a pool that is
// drained after both are released.
class ActionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = new ActionManager();
        node_ = Node::create();
        node_->retain();
    }
    void TearDown() override {
        manager_->release();
        node_->release();
        pool_.clear();
    }

    AutoreleasePool pool_{"action test"};
    ActionManager* manager_ = nullptr;
    Node* node_ = nullptr;
};

// The log without the isDone queries, unless they are asked for.
inline std::vector<std::string> filtered(const std::vector<std::string>& log, bool withIsDone = false) {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        if (!withIsDone && line.find(":isDone") != std::string::npos) continue;
        out.push_back(line);
    }
    return out;
}

}  // namespace wren::test
