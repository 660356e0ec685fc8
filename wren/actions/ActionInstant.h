#pragma once

#include <functional>

#include "wren/actions/Action.h"

namespace wren {

// Does its work in its first step and is then done.
class ActionInstant : public FiniteTimeAction {
public:
    ActionInstant* clone() const override { return nullptr; }
    ActionInstant* reverse() const override = 0;
    bool isDone() const override;
    void step(float dt) override;

protected:
    ActionInstant() = default;
};

// Member operations of Ref subclasses, called on a retained selector target.
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncO = void (Ref::*)(Ref*);

#define WR_CALLFUNC_SELECTOR(sel) static_cast<::wren::SEL_CallFunc>(&sel)
#define WR_CALLFUNCN_SELECTOR(sel) static_cast<::wren::SEL_CallFuncN>(&sel)
#define WR_CALLFUNCO_SELECTOR(sel) static_cast<::wren::SEL_CallFuncO>(&sel)

// Calls a function, or a member operation of a retained object (preferred when
// both are set).
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& func);
    static CallFunc* create(Ref* selectorTarget, SEL_CallFunc selector);

    ~CallFunc() override;

    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    void update(float t) override;
    virtual void execute();

    Ref* getTargetCallback() const { return selectorTarget_; }
    // Retains the new object and releases the previous one.
    bool initWithTarget(Ref* selectorTarget);

protected:
    CallFunc() = default;

    Ref* selectorTarget_ = nullptr;
    SEL_CallFunc selector_ = nullptr;
    std::function<void()> function_;
};

// Passes the action's node to the call.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(const std::function<void(Node*)>& func);
    static CallFuncN* create(Ref* selectorTarget, SEL_CallFuncN selector);

    ~CallFuncN() override = default;

    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }
    void execute() override;

protected:
    CallFuncN() = default;

    // The selector of this kind takes the node.
    SEL_CallFuncN nodeSelector_ = nullptr;
    std::function<void(Node*)> nodeFunction_;
};

// Passes a stored, retained object to a member operation of the selector target.
class __WRCallFuncO : public CallFunc {
public:
    static __WRCallFuncO* create(Ref* selectorTarget, SEL_CallFuncO selector, Ref* object);

    ~__WRCallFuncO() override;

    __WRCallFuncO* clone() const override;
    __WRCallFuncO* reverse() const override { return clone(); }
    void execute() override;

    Ref* getObject() const { return object_; }

protected:
    __WRCallFuncO() = default;

    Ref* object_ = nullptr;
    SEL_CallFuncO objectSelector_ = nullptr;
};

}  // namespace wren
