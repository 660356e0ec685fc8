/*
 * Passes mute and enabled changes on to a list of targets, which it does not own, so a target must
 * be removed before it is destroyed.
 */
#include "wren/audio/linux/WAAudioInterruptTargetGroup.h"

#include <algorithm>

namespace wren::audio {

void WAAudioInterruptTargetGroup::addAudioInterruptTarget(WAAudioInterruptProtocol* target) {
    if (!target) return;
    // A newcomer takes the group's state at once, since later calls forward only changes.
    target->setMute(mute_);
    target->setEnabled(enabled_);
    children_.push_back(target);
}

void WAAudioInterruptTargetGroup::removeAudioInterruptTarget(WAAudioInterruptProtocol* target) {
    std::erase(children_, target);
}

void WAAudioInterruptTargetGroup::setMute(bool mute) {
    if (mute == mute_) return;
    mute_ = mute;
    for (WAAudioInterruptProtocol* child : children_) child->setMute(mute);
}

void WAAudioInterruptTargetGroup::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    for (WAAudioInterruptProtocol* child : children_) child->setEnabled(enabled);
}

}  // namespace wren::audio
