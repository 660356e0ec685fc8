#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/scene/NodeEffectSourceBase.h"

namespace kestrel {

// A scene node for an effect: a static text (numbers over a building) or a sprite
// read from a node file (played from its first frame at each start). It is turned
// and scaled by units of its own; getters of those answer 0 and (0, 0).
class NodeEffectSource : public NodeEffectSourceBase {
public:
    static constexpr float kDefaultFontSize = 16.0f;

    NodeEffectSource() = default;
    ~NodeEffectSource() override = default;

    void restart(float) override {}
    void stop() override { removeFromScene(); }
    void start() override;
    float getRotation() override { return 0.0f; }
    void setRotation(float degrees) override;
    Vector2F getSize() override { return Vector2F(); }
    void setSize(const Vector2F& size) override;
    // A text's colour; other nodes have none here.
    ColorI getColor() override;
    void setColor(const ColorI& colour) override;
    void setText(const std::string& text) override;
    // A sprite with an animation is done once it stops playing.
    bool isDone() override;
    ref_ptr<EffectSource> clone() override;
    bool load(const pugi::xml_node& element) override;

    int32_t getLoop() const { return mLoop; }

private:
    // The play count handed to a sprite.
    int32_t mLoop = -1;
    bool mShadow = false;
    std::string mFontName;
    float mFontSize = kDefaultFontSize;
};

}  // namespace kestrel
