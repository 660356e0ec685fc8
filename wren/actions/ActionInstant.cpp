/*
 * Runs actions that finish in a single step, most of them callbacks. A step ignores the elapsed
 * time and goes straight to update with progress 1, and update calls execute, where each callback
 * kind makes its own call. A callback is either a member function with a retained target object
 * or, for the first two kinds, a function object; the variants add the running node or a stored
 * object as argument.
 */
#include "wren/actions/ActionInstant.h"

#include <functional>

namespace wren {

bool ActionInstant::isDone() const { return true; }

void ActionInstant::step(float /*dt*/) { update(1); }

// CallFunc

CallFunc* CallFunc::create(const std::function<void()>& func) {
    auto* action = new CallFunc();
    action->function_ = func;
    action->autorelease();
    return action;
}

CallFunc* CallFunc::create(Ref* selectorTarget, SEL_CallFunc selector) {
    auto* action = new CallFunc();
    action->initWithTarget(selectorTarget);
    action->selector_ = selector;
    action->autorelease();
    return action;
}

CallFunc::~CallFunc() { safeRelease(selectorTarget_); }

bool CallFunc::initWithTarget(Ref* selectorTarget) {
    // Retaining before releasing keeps the object alive when the same target is set again and this
    // action holds its last reference.
    if (selectorTarget) selectorTarget->retain();
    if (selectorTarget_) selectorTarget_->release();
    selectorTarget_ = selectorTarget;
    return true;
}

CallFunc* CallFunc::clone() const {
    auto* action = new CallFunc();
    // A target marks the member function form, so only that pair is copied; otherwise the function
    // object is.
    if (selectorTarget_) {
        action->initWithTarget(selectorTarget_);
        action->selector_ = selector_;
    } else if (function_) {
        action->function_ = function_;
    }
    action->autorelease();
    return action;
}

// Progress is ignored, so every call runs the callback again, including calls made by a container.
void CallFunc::update(float /*t*/) { execute(); }

void CallFunc::execute() {
    if (selector_) {
        std::invoke(selector_, selectorTarget_);
    } else if (function_) {
        function_();
    }
}

// CallFuncN

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& func) {
    auto* action = new CallFuncN();
    action->nodeFunction_ = func;
    action->autorelease();
    return action;
}

CallFuncN* CallFuncN::create(Ref* selectorTarget, SEL_CallFuncN selector) {
    auto* action = new CallFuncN();
    action->initWithTarget(selectorTarget);
    action->nodeSelector_ = selector;
    action->autorelease();
    return action;
}

CallFuncN* CallFuncN::clone() const {
    auto* action = new CallFuncN();
    if (selectorTarget_) {
        action->initWithTarget(selectorTarget_);
        action->nodeSelector_ = nodeSelector_;
    } else if (nodeFunction_) {
        action->nodeFunction_ = nodeFunction_;
    }
    action->autorelease();
    return action;
}

void CallFuncN::execute() {
    if (nodeSelector_) {
        // Passes the node the action is running on, so the action has to be started first; after
        // stop it would be null.
        std::invoke(nodeSelector_, selectorTarget_, target_);
    } else if (nodeFunction_) {
        nodeFunction_(target_);
    }
}

// __WRCallFuncO

__WRCallFuncO* __WRCallFuncO::create(Ref* selectorTarget, SEL_CallFuncO selector, Ref* object) {
    auto* action = new __WRCallFuncO();
    action->initWithTarget(selectorTarget);
    action->objectSelector_ = selector;
    assignRetained(action->object_, object);
    action->autorelease();
    return action;
}

__WRCallFuncO::~__WRCallFuncO() { safeRelease(object_); }

__WRCallFuncO* __WRCallFuncO::clone() const {
    auto* action = new __WRCallFuncO();
    if (selectorTarget_) {
        action->initWithTarget(selectorTarget_);
        action->objectSelector_ = objectSelector_;
        // The clone shares the same argument object and holds its own reference, which its
        // destructor releases.
        assignRetained(action->object_, object_);
    }
    action->autorelease();
    return action;
}

void __WRCallFuncO::execute() {
    // Without a selector nothing happens, as there is no function object to fall back on here.
    if (objectSelector_) std::invoke(objectSelector_, selectorTarget_, object_);
}

}  // namespace wren
