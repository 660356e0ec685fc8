#pragma once

#include "Kestrel/src/scene/NodeEffectSourceBase.h"
#include "Kestrel/src/scene/ParticleNode.h"

namespace kestrel {

// A particle emitter read from a node file, restarted at each start. It is done
// once no particle lives; without an emitter it is never done, so its effect ends
// only when it is freed.
class ParticleEffectSource : public NodeEffectSourceBase {
public:
    ParticleEffectSource() = default;
    ~ParticleEffectSource() override = default;

    // Keeps the factor; the emitter waits hidden, far off, under the scene's root.
    void restart(float factor) override;
    void stop() override;
    void start() override;
    // The emitter's transforms follow at once, so particles emitted next start there.
    void setPosition(const Vector2F& position) override;
    float getRotation() override { return 0.0f; }
    void setRotation(float) override {}
    Vector2F getSize() override { return Vector2F(); }
    void setSize(const Vector2F&) override {}
    ColorI getColor() override { return ColorI::White; }
    void setColor(const ColorI&) override {}
    bool isDone() override;
    ref_ptr<EffectSource> clone() override;
    bool load(const pugi::xml_node& element) override;

    ParticleNode* getParticleNode() const { return static_cast<ParticleNode*>(mNode.get()); }
    float getStartFactor() const { return mStartFactor; }

private:
    // The file's node when it is an emitter, else none.
    void takeEmitter(ref_ptr<Node2D> node);

    float mStartFactor = 1.0f;
};

}  // namespace kestrel
