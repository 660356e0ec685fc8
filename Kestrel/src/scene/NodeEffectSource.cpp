/*
 * Puts a text node or a sprite node into the scene as an effect. Loading has the scene manager
 * build the node from an XML element, then gives it the transform units through which it is later
 * scaled, turned and placed. Starting hangs the node under the scene root, after rewinding a
 * sprite. Copies get a newly created node of their own, set up from the fields that loading kept.
 * The text calls do nothing on a sprite.
 */
#include "Kestrel/src/scene/NodeEffectSource.h"

#include <pugixml.hpp>

#include <string>

#include "Kestrel/src/scene/ISceneManager.h"
#include "Kestrel/src/scene/NodeXml.h"
#include "Kestrel/src/scene/SpriteNode.h"
#include "Kestrel/src/scene/StaticTextNode.h"

namespace kestrel {
namespace {

// Numbers the copies of text nodes, so that each has an id of its own.
uint32_t s_textCopies = 0;

// The kind is checked before the cast, so null and nodes of other kinds give null and callers need
// only one test.
StaticTextNode* asText(Node2D* node) {
    return node && node->getType() == Node2D::KIND_TEXT ? static_cast<StaticTextNode*>(node) : nullptr;
}

SpriteNode* asSprite(Node2D* node) {
    return node && node->getType() == Node2D::KIND_SPRITE ? static_cast<SpriteNode*>(node) : nullptr;
}

}  // namespace

void NodeEffectSource::start() {
    if (SpriteNode* sprite = asSprite(mNode.get())) {
        // Stopping and going back to frame 0 come before play, so a sprite left halfway by an
        // earlier run starts from its beginning.
        sprite->stop();
        sprite->setCurFrame(0);
        sprite->play(false, mLoop);
    }
    addToScene();
}

void NodeEffectSource::setRotation(float degrees) {
    if (mRotate) mRotate->setRotationAngle(degrees);
}

void NodeEffectSource::setSize(const Vector2F& size) {
    if (mScale) mScale->setScale(size);
}

ColorI NodeEffectSource::getColor() {
    StaticTextNode* text = asText(mNode.get());
    return text ? text->getColor() : ColorI::White;
}

void NodeEffectSource::setColor(const ColorI& colour) {
    if (StaticTextNode* text = asText(mNode.get())) text->setColor(colour);
}

void NodeEffectSource::setText(const std::string& value) {
    if (StaticTextNode* text = asText(mNode.get())) text->setText(value);
}

// Also true without a node and for a text, which has no animation to wait for.
bool NodeEffectSource::isDone() {
    SpriteNode* sprite = asSprite(mNode.get());
    return !sprite || !sprite->frameSet() || !sprite->isPlaying();
}

bool NodeEffectSource::load(const pugi::xml_node& element) {
    ISceneManager* manager = sceneManager();
    if (!manager) return false;
    // When the element holds both children, the text wins and the sprite is not read.
    if (const pugi::xml_node text = element.child("text")) {
        mNode = manager->createNode2D(std::string(element.attribute("name").value()), Node2D::KIND_TEXT);
        mFontName = text.attribute("font").value();
        mFontSize = xml::attrFloat(text, "size", kDefaultFontSize);
        mShadow = xml::attrBool(text, "shadow", false);
        ColorI colour = ColorI::White;
        if (const pugi::xml_attribute value = text.attribute("color")) colour.fromStr(value.value());
        if (StaticTextNode* node = asText(mNode.get())) {
            node->setFontName(mFontName);
            node->setFontSize(mFontSize);
            node->setColor(colour);
            node->setEnableShadow(mShadow);
        }
    } else if (const pugi::xml_node sprite = element.child("sprite")) {
        mFile = sprite.attribute("ref").value();
        mLoop = xml::attrInt32(sprite, "loop", -1);
        // An empty reference creates nothing, so the load then fails at the check for a node.
        if (!mFile.empty()) mNode = manager->createNode2D(mFile);
    }
    if (!mNode) return false;
    // Set only when the attribute is there, so that a sprite keeps the z and layer it was created
    // with.
    if (element.attribute("z")) mNode->setZ(xml::attrInt32(element, "z", 0));
    if (element.attribute("layer")) mNode->setLayer(xml::attrInt32(element, "layer", -1));
    addUnits(true);
    return true;
}

ref_ptr<EffectSource> NodeEffectSource::clone() {
    ref_ptr<NodeEffectSource> copy(new NodeEffectSource());
    copy->mFile = mFile;
    copy->mLoop = mLoop;
    copy->mShadow = mShadow;
    copy->mFontName = mFontName;
    copy->mFontSize = mFontSize;
    ISceneManager* manager = sceneManager();
    // Without a node or a manager the caller still gets a copy, holding the settings but no node.
    if (!mNode || !manager) return copy;
    if (StaticTextNode* text = asText(mNode.get())) {
        // With the counter at 3, a text named "dmg" is copied as "dmg_3" and the next copy of any
        // text takes 4.
        const std::string id = mNode->getName() + "_" + std::to_string(s_textCopies++);
        copy->mNode = manager->createNode2D(id, Node2D::KIND_TEXT);
        if (StaticTextNode* node = asText(copy->mNode.get())) {
            node->setFontName(mFontName);
            // The colour comes from the live node, so a change made through setColor carries over
            // to the copy.
            node->setColor(text->getColor());
            node->setFontSize(mFontSize);
            node->setEnableShadow(mShadow);
        }
    } else if (!mFile.empty()) {
        copy->mNode = manager->createNode2D(mFile);
    }
    copy->takeTemplate(*mNode, true);
    return copy;
}

}  // namespace kestrel
