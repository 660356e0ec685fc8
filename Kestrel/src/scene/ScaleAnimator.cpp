#include "Kestrel/src/scene/ScaleAnimator.h"

#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/NodeXml.h"

namespace kestrel {

bool ScaleAnimator::load(const pugi::xml_node& element, Node2D* node) {
    period_ = static_cast<uint32_t>(xml::attrUnsigned(element, "time", kDefaultPeriod));
    xml::attrVector(element, "s", start_);
    xml::attrVector(element, "e", end_);
    if (node) unit_ = node->addTransformUnit(TU_SCALE);
    return true;
}

void ScaleAnimator::update(uint32_t ms) {
    if (!playing_ || !unit_) return;
    advance(ms, false);
    // Up in the first half of the period, back down in the second; a period of 0 has
    // ended at once and shows the start scale.
    float f = 0.0f;
    if (period_ != 0) {
        const float half = static_cast<float>(period_) * 0.5f;
        f = elapsed_ > period_ / 2 ? static_cast<float>(period_ - elapsed_) / half
                                   : static_cast<float>(elapsed_) / half;
    }
    unit_->setScale(start_ + (end_ - start_) * f);
}

void ScaleAnimator::play(bool loop) {
    playing_ = true;
    loop_ = loop;
    elapsed_ = 0;
    if (unit_) unit_->setScale(start_);
}

void ScaleAnimator::stop() {
    if (unit_) unit_->setScale(start_);
    playing_ = false;
}

}  // namespace kestrel
