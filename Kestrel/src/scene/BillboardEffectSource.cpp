/*
 * Plays an effect through a billboard borrowed from a set. restart borrows it hidden, start shows
 * it, the setters pass values on to it and stop gives it back. A null mBillboard means nothing is
 * borrowed, and the methods check it before reaching for the billboard.
 */
#include "Kestrel/src/scene/BillboardEffectSource.h"

#include <pugixml.hpp>

#include "Kestrel/src/scene/EffectMan.h"

namespace kestrel {

// The billboard belongs to the set's pool and would stay taken if it were not returned here.
BillboardEffectSource::~BillboardEffectSource() { stop(); }

void BillboardEffectSource::restart(float) {
    if (!mSet) return;
    // A billboard still held from a play that was never stopped goes back first.
    stop();
    mBillboard = mSet->takeBillboard(Vector2F(), mColor);
    if (!mBillboard) return;
    mBillboard->setVisible(false);
    mBillboard->setPosition(Vector2F(kFarAway, 0.0f));
}

void BillboardEffectSource::stop() {
    if (mBillboard && mSet) mSet->releaseBillboard(mBillboard);
    // Cleared so that a second stop, or the destructor after a stop, releases nothing.
    mBillboard = nullptr;
}

void BillboardEffectSource::start() {
    if (mBillboard) mBillboard->setVisible(true);
}

Vector2F BillboardEffectSource::getPosition() { return mBillboard ? mBillboard->getPosition() : Vector2F(); }

void BillboardEffectSource::setPosition(const Vector2F& position) {
    // getPosition answers with the offset included: with offset (5, 0), setting (10, 0) reads back
    // as (15, 0).
    if (mBillboard) mBillboard->setPosition(position + mOffset);
}

float BillboardEffectSource::getRotation() { return mBillboard ? mBillboard->getRotation() : 0.0f; }

void BillboardEffectSource::setRotation(float degrees) {
    if (mBillboard) mBillboard->setRotation(degrees);
}

Vector2F BillboardEffectSource::getSize() {
    return mBillboard ? Vector2F(mBillboard->getWidth(), mBillboard->getHeight()) : Vector2F();
}

void BillboardEffectSource::setSize(const Vector2F& size) {
    if (mBillboard) mBillboard->setSize(size.x, size.y);
}

ColorI BillboardEffectSource::getColor() { return mBillboard ? mBillboard->getColor() : ColorI::White; }

void BillboardEffectSource::setColor(const ColorI& colour) {
    // Without a billboard the colour is not remembered either, so the next play keeps the earlier
    // one.
    if (!mBillboard) return;
    mColor = colour;
    mBillboard->setColor(colour);
}

bool BillboardEffectSource::getVisible() { return mBillboard && mBillboard->getVisible(); }

void BillboardEffectSource::setVisible(bool visible) {
    if (mBillboard) mBillboard->setVisible(visible);
}

void BillboardEffectSource::setFrame(int frame) {
    if (mBillboard) mBillboard->setFrame(static_cast<uint8_t>(frame));
}

// The copy shares the set but borrows nothing until its own restart, so two plays never hold the
// same billboard.
ref_ptr<EffectSource> BillboardEffectSource::clone() {
    ref_ptr<BillboardEffectSource> copy(new BillboardEffectSource());
    copy->mSet = mSet;
    copy->mColor = mColor;
    return copy;
}

bool BillboardEffectSource::load(const pugi::xml_node& element) {
    // The set is looked up once, here; a failed lookup still counts as loaded.
    mSet = EffectMan::instance()->findBillboardSet(HashString(element.attribute("name").value()));
    if (const pugi::xml_attribute colour = element.attribute("color")) mColor.fromStr(colour.value());
    return true;
}

}  // namespace kestrel
