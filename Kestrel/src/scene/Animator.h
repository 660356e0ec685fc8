#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/IBase.h"

namespace pugi {
class xml_node;
}

namespace kestrel {

class Animator;
class Node2D;

// How an animator reaches its named script listener. The script system installs one
// (`Animator::setScriptCaller`); until then a named listener counts as a missing
// function and is skipped.
class IAnimatorScriptCaller {
public:
    // Calls the script function of that dotted name ("Table.function") with the
    // animator as its one argument, of the user type "kestrel::Animator", and no
    // result. A function the scripts do not define is skipped silently.
    virtual void callAnimatorListener(const std::string& function, Animator* animator) = 0;

protected:
    ~IAnimatorScriptCaller() = default;
};

// A small time-driven effect on one node: it runs for a period, changes one property
// of the node every scene tick, and at the end of its period stops and tells its
// native listener and, by name, a script function. The node drives it from its own
// update, so it advances only while the node is visible.
class Animator : public virtual IBase {
public:
    // Told once when the animator ends its period.
    class Listener {
    public:
        virtual void onAnimatorEnd(Animator* animator) = 0;

    protected:
        ~Listener() = default;
    };

    static constexpr uint32_t kDefaultFrameTime = 100;

    // The scripts' values of the animator are forgotten: its node let it go or went.
    ~Animator() override;

    virtual void update(uint32_t ms) = 0;
    virtual void play(bool loop) = 0;
    virtual void stop() = 0;
    virtual bool load(const pugi::xml_node& element, Node2D* node) = 0;

    // A scale animator read from a node file's "animator" element, not started; none
    // when it does not load.
    static ref_ptr<Animator> create(const pugi::xml_node& element, Node2D* node);
    // A colour (or shader) animator for the node, which now holds it too.
    static ref_ptr<Animator> createColorAnimator(Node2D* node);
    static ref_ptr<Animator> createShaderChangedAnimator(Node2D* node);

    static void setScriptCaller(IAnimatorScriptCaller* caller);
    static IAnimatorScriptCaller* scriptCaller();

    void setListener(Listener* listener) { listener_ = listener; }
    Listener* getListener() const { return listener_; }
    // A script's listener belongs to the scripts of the time (see scriptEra).
    void setScriptListener(const std::string& function);
    const std::string& getScriptListener() const { return scriptListener_; }
    void setNode(Node2D* node) { node_ = node; }
    Node2D* getNode() const { return node_; }
    void setPeriod(uint32_t ms) { period_ = ms; }
    uint32_t getPeriod() const { return period_; }
    void setFrameTime(uint32_t ms) { frameTime_ = ms; }
    uint32_t getFrameTime() const { return frameTime_; }
    bool isPlaying() const { return playing_; }
    bool isLooping() const { return loop_; }
    uint32_t getElapsed() const { return elapsed_; }

protected:
    Animator() = default;
    // Adds the tick to the elapsed time; true when that ends the period (unless the
    // animator loops and `mayLoop` lets it wrap instead), after the listeners were told.
    bool advance(uint32_t ms, bool mayLoop);
    // elapsed / period, 1 for a period of 0 (which ends at once).
    float progress() const;

    Listener* listener_ = nullptr;
    std::string scriptListener_;
    uint64_t scriptListenerEra_ = 0;
    Node2D* node_ = nullptr;
    bool playing_ = false;
    bool loop_ = false;
    uint32_t period_ = 0;
    uint32_t elapsed_ = 0;
    uint32_t frameTime_ = kDefaultFrameTime;
};

}  // namespace kestrel
