#pragma once

#include <string>

#include "Kestrel/src/common/ColorI.h"
#include "Kestrel/src/common/IBase.h"
#include "Kestrel/src/common/Vector2F.h"

namespace pugi {
class xml_node;
}

namespace kestrel {

// What an effect draws: a billboard, a scene node or a particle emitter behind one
// set of properties that the affectors write. A kind that lacks a property ignores
// its setter and answers (0, 0), 0 or white.
class EffectSource : public virtual IBase {
public:
    // Where a restarted source waits, off the scene, until its effect places it.
    static constexpr float kFarAway = 99999.0f;

    ~EffectSource() override = default;

    // Before each play; `factor` is the particle emitters' rate factor.
    virtual void restart(float factor) = 0;
    // The play ended or was cut short.
    virtual void stop() = 0;
    // The play's delay is over: the source appears.
    virtual void start() = 0;
    virtual Vector2F getPosition() = 0;
    virtual void setPosition(const Vector2F& position) = 0;
    virtual Vector2F getOffset() = 0;
    virtual void setOffset(const Vector2F& offset) = 0;
    virtual float getRotation() = 0;
    // Degrees.
    virtual void setRotation(float degrees) = 0;
    virtual void setZ(int z) = 0;
    virtual Vector2F getSize() = 0;
    virtual void setSize(const Vector2F& size) = 0;
    virtual ColorI getColor() = 0;
    virtual void setColor(const ColorI& colour) = 0;
    virtual bool getVisible() = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setFrame(int) {}
    virtual void setText(const std::string&) {}
    // Whether the source has nothing more to show by itself.
    virtual bool isDone() { return false; }
    // Another source of the same kind for another instance of the effect.
    virtual ref_ptr<EffectSource> clone() = 0;
    virtual bool load(const pugi::xml_node& element) = 0;
};

}  // namespace kestrel
