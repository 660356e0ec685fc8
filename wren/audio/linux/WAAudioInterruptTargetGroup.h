#pragma once

#include <vector>

#include "wren/audio/linux/WAAudioProtocols.h"
#include "wren/base/Ref.h"

namespace wren::audio {

// One mute and enabled switch for many sound objects. Members are not retained:
// whoever adds one removes it before it goes.
class WAAudioInterruptTargetGroup : public Ref, public WAAudioInterruptProtocol {
public:
    WAAudioInterruptTargetGroup() { children_.reserve(32); }

    // The target takes the group's switches first.
    void addAudioInterruptTarget(WAAudioInterruptProtocol* target);
    void removeAudioInterruptTarget(WAAudioInterruptProtocol* target);

    bool mute() const override { return mute_; }
    void setMute(bool mute) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabled) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    std::vector<WAAudioInterruptProtocol*> children_;
};

}  // namespace wren::audio
