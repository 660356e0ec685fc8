// The label's effects (outline, glow, shadow), its drawing and its colour.
#include <algorithm>

#include "wren/base/Director.h"
#include "wren/nodes/Sprite.h"
#include "wren/renderer/GLProgram.h"
#include "wren/renderer/GLProgramCache.h"
#include "wren/renderer/GLProgramState.h"
#include "wren/renderer/GLStateCache.h"
#include "wren/renderer/Renderer.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/text/Label.h"

namespace wren {

namespace {

Color4F toFloat(const Color4B& c) { return Color4F(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f); }

// Clamps before the cast, because converting an out-of-range float to uint8_t is undefined. The
// fraction is cut off: 0.5 of 255 gives 127.
uint8_t scaledOpacity(float factor, uint8_t opacity) {
    return static_cast<uint8_t>(std::clamp(factor * static_cast<float>(opacity), 0.0f, 255.0f));
}

void setColorUniform(GLProgram* program, int location, const Color4F& c) {
    // A location of -1 means the program has no such uniform, or that it was not looked up for the
    // current effect, so the upload is skipped.
    if (location >= 0) program->setUniformLocationWith4f(location, c.r, c.g, c.b, c.a);
}

}  // namespace

// Effects

void Label::updateShaderProgram() {
    // Picks the program from effect_, useDistanceField_ and useA8Shader_, so callers set those
    // first. The name stays null for a glow without a distance field, and the label then keeps the
    // program it has.
    const char* name = nullptr;
    switch (effect_) {
    case LabelEffect::NORMAL:
        // The distance field takes precedence over the A8 shader when both flags are set.
        name = useDistanceField_ ? GLProgramCache::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL
               : useA8Shader_    ? GLProgramCache::SHADER_NAME_LABEL_NORMAL
                                 : "ShaderPositionTextureColor";
        break;
    case LabelEffect::OUTLINE: name = GLProgramCache::SHADER_NAME_LABEL_OUTLINE; break;
    case LabelEffect::GLOW:
        if (useDistanceField_) name = GLProgramCache::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW;
        break;
    }
    if (name) setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(name));
    // Locations belong to one program: none is carried over to another.
    effectColorUniform_ = -1;
    textColorUniform_ = -1;
    // Read after the switch above, so the uniform locations come from the program that onDraw will
    // use.
    GLProgram* program = getGLProgram();
    if (!program) return;
    if (effect_ == LabelEffect::OUTLINE || (effect_ == LabelEffect::GLOW && useDistanceField_)) {
        effectColorUniform_ = program->getUniformLocationForName("u_effectColor");
    }
    textColorUniform_ = program->getUniformLocationForName("u_textColor");
}

// No layout is requested here. A TrueType label uploads textColorF_ on each draw, and a
// system-font label notices the change when drawSystemFontSprite compares the fill colour. Labels
// of the other font kinds do not get this colour in onDraw.
void Label::setTextColor(const Color4B& color) {
    textColor_ = color;
    textColorF_ = toFloat(color);
}

void Label::enableOutline(const Color4B& outlineColor, int outlineSize) {
    effectColor_ = outlineColor;
    effectColorF_ = toFloat(outlineColor);
    // A size of zero or less, including the default -1, changes only the stored colour: effect_
    // stays as it was, so a label without an outline does not gain one.
    if (outlineSize <= 0) return;
    outlineSize_ = outlineSize;
    // For TrueType the outline size is part of the font configuration, so a new size needs the
    // font set again. The same size skips that and only marks the content dirty.
    if (fontKind_ == LabelFontKind::TTF && ttfConfig_.outlineSize != outlineSize) {
        TrueTypeConfig config = ttfConfig_;
        config.outlineSize = outlineSize;
        setTTFConfig(config);
        updateShaderProgram();
    }
    effect_ = LabelEffect::OUTLINE;
    contentDirty_ = true;
}

void Label::enableGlow(const Color4B& glowColor) {
    if (fontKind_ != LabelFontKind::TTF) return;
    if (!ttfConfig_.distanceFieldEnabled) {
        TrueTypeConfig config = ttfConfig_;
        // The switch to a distance field gives up the outline, so the new configuration asks for
        // none.
        config.outlineSize = 0;
        config.distanceFieldEnabled = true;
        setTTFConfig(config);
        contentDirty_ = true;
    }
    effect_ = LabelEffect::GLOW;
    effectColor_ = glowColor;
    effectColorF_ = toFloat(glowColor);
    // Comes after effect_ is set, since the program is chosen by it, and after setTTFConfig, since
    // the glow program is chosen only with a distance field in use.
    updateShaderProgram();
}

// Stores the shadow's colour, opacity and offset for both ways of drawing it. Atlas labels draw
// their quads a second time in drawShadow, while system-font labels show a second sprite, which is
// updated here if it already exists and otherwise built by drawSystemFontSprite.
void Label::enableShadow(const Color4B& shadowColor, const Size& offset, int /*blurRadius*/) {
    shadowDirty_ = true;
    shadowEnabled_ = true;
    shadowColor_ = Color3B(shadowColor.r, shadowColor.g, shadowColor.b);
    // Kept as a fraction, so that the label's current opacity can be multiplied in when the shadow
    // is drawn: alpha 51 is stored as 0.2.
    shadowOpacity_ = shadowColor.a / 255.0f;
    const float csf = Director::getInstance()->getContentScaleFactor();
    // The offset is stored already scaled: (2, -2) at a content scale factor of 2 becomes (4, -4).
    shadowOffset_ = Size(offset.width * csf, offset.height * csf);
    if (systemFontSprite_ && shadowSprite_) {
        shadowSprite_->setColor(shadowColor_);
        shadowSprite_->setOpacity(scaledOpacity(shadowOpacity_, displayedOpacity_));
        shadowSprite_->setPosition(Vec2(shadowOffset_.width, shadowOffset_.height));
    }
}

void Label::disableEffect() {
    // Only a TrueType label has an outlined font to go back from: a system-font label's
    // outline is the stroke of its next texture, and re-applying its (empty) TrueType
    // settings would throw away its font.
    if (effect_ == LabelEffect::OUTLINE && fontKind_ == LabelFontKind::TTF) {
        ttfConfig_.outlineSize = 0;
        // Passes a temporary copy, so the reference that setTTFConfig receives does not point at
        // the label's own ttfConfig_.
        setTTFConfig(TrueTypeConfig(ttfConfig_));
    }
    effect_ = LabelEffect::NORMAL;
    updateShaderProgram();
    contentDirty_ = true;
    // The shadow goes too, although it is a flag separate from effect_.
    shadowEnabled_ = false;
    if (shadowSprite_) {
        Node::removeChild(shadowSprite_, true);
        // The parent's child list owns the sprite and removal may free it, so the pointer is
        // cleared at once; drawSystemFontSprite also takes null as the sign to build a new one.
        shadowSprite_ = nullptr;
    }
}

void Label::setFontDefinition(const FontDefinition& definition) {
    fontDefinition_ = definition;
    if (definition.shadowEnabled) {
        // The label draws the shadow itself, so the flag is cleared in the stored copy to keep it
        // out of the definition used for the texture. An opacity of 0.5 reaches enableShadow as
        // alpha 127.
        fontDefinition_.shadowEnabled = false;
        enableShadow(Color4B(0, 0, 0, scaledOpacity(definition.shadowOpacity, 255)), definition.shadowOffset,
                     static_cast<int>(definition.shadowBlur));
    }
    compatibleMode_ = true;
    contentDirty_ = true;
}

// Drawing

void Label::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // A pending switch to the system font is made before the layout, so that updateContent does
    // not lay the text out for the font being left.
    if (systemFontDirty_) dropFontAtlas();
    if (contentDirty_) updateContent();
    // Tested only after the layout, so a text that has just been emptied is still processed by
    // updateContent.
    if (text_.empty()) return;

    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    // The shadow's transform is kept between frames and worked out again only when its settings or
    // the node's transform changed.
    if (shadowEnabled_ && (shadowDirty_ || (flags & FLAGS_DIRTY_MASK))) {
        const Vec2 position = position_;
        // Moves the node by the offset just long enough to compute the shadow's transform, then
        // puts it back. The offset is thus added in the parent's space. modelViewTransform_ was
        // already brought up to date above and is what the text itself is drawn with.
        Node::setPosition(Vec2(position.x + shadowOffset_.width, position.y + shadowOffset_.height));
        shadowTransform_ = transform(parentTransform);
        Node::setPosition(position);
        shadowDirty_ = false;
    }

    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);
    // A pending text has no up-to-date sprite yet but still belongs on this path, where it gets
    // drawn once it is visible.
    if (systemFontSprite_ || systemFontPending_) {
        drawSystemFontSprite(renderer, modelViewTransform_, flags);
    } else {
        draw(renderer, modelViewTransform_, flags);
    }
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void Label::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The visibility test is repeated only when the transform changed.
    if (flags & FLAGS_TRANSFORM_DIRTY) insideBounds_ = renderer->checkVisibility(transform, contentSize_);
    if (!insideBounds_) return;
    // onDraw takes no arguments, so the transform is left here for it to read.
    drawTransform_ = transform;
    customCommand_.init(globalZOrder_);
    renderer->addCommand(&customCommand_);
}

// Draws the atlas pages directly: program, blend function and colour uniforms first, then the
// shadow if there is one, then the text over it. Several pages share this one setup and differ
// only in their quads.
void Label::onDraw() {
    if (!textureAtlas_) return;
    // With a single page, no quads means nothing to draw. With several pages the first may be
    // empty while others are not, so the shortcut does not apply.
    if (batchNodes_.size() == 1 && textureAtlas_->getTotalQuads() == 0) return;
    GLProgram* program = getGLProgram();
    if (!program) return;
    program->use();
    GL::blendFunc(blendFunc_.src, blendFunc_.dst);
    if (fontKind_ == LabelFontKind::TTF) setColorUniform(program, textColorUniform_, textColorF_);
    if (effect_ == LabelEffect::OUTLINE || effect_ == LabelEffect::GLOW) {
        setColorUniform(program, effectColorUniform_, effectColorF_);
    }
    if (shadowEnabled_) drawShadow();

    // drawShadow has loaded the shadow's transform into the same program, so the text's own must
    // be set again before its pages are drawn.
    program->use();
    program->setUniformsForBuiltins(drawTransform_);
    // Children tagged zero or above are updated before any page is drawn, so what they write to
    // the quads shows in this pass.
    for (SpriteBatchNode* batch : batchNodes_) {
        for (Node* child : batch->getChildren()) {
            if (child->getTag() >= 0) child->updateTransform();
        }
    }
    for (SpriteBatchNode* batch : batchNodes_) batch->getTextureAtlas()->drawQuads();
}

// Draws the same quads once more in the shadow's colour and at its transform, by recolouring the
// label for a moment. Both colour and opacity must be restored at the end, or the text drawn next
// would look like its shadow.
void Label::drawShadow() {
    const Color3B realColor = realColor_;
    const uint8_t opacity = displayedOpacity_;
    // Set before setColor, because updateColor writes displayedOpacity_ into the vertices together
    // with the colour. A shadow opacity of 0.5 on a label at 200 gives 100.
    displayedOpacity_ = scaledOpacity(shadowOpacity_, opacity);
    setColor(shadowColor_);

    GLProgram* program = getGLProgram();
    program->setUniformsForBuiltins(shadowTransform_);
    for (SpriteBatchNode* batch : batchNodes_) {
        for (Node* child : batch->getChildren()) child->updateTransform();
    }
    for (SpriteBatchNode* batch : batchNodes_) batch->getTextureAtlas()->drawQuads();

    // Same order as above: opacity first, so that recolouring the quads picks up the restored
    // value.
    displayedOpacity_ = opacity;
    setColor(realColor);
}

bool Label::redrawSystemFontSprite() {
    if (!systemFontSprite_) return false;
    // A counter changes its text every frame and keeps its size: the text is drawn into
    // the texture the label has, which no one else holds, instead of a new texture and
    // sprite each time. Whatever else (another size, a shared texture) is built anew.
    Texture2D* texture = systemFontSprite_->getTexture();
    if (texture && texture->getReferenceCount() == 1 && texture->updateWithString(text_.c_str(), fontDefinition_)) {
        fontKind_ = LabelFontKind::SYSTEM_FONT;
        setContentSize(systemFontSprite_->getContentSize());
        if (blendFuncDirty_) systemFontSprite_->setBlendFunc(blendFunc_);
        systemFontSprite_->updateDisplayedColor(displayedColor_);
        systemFontSprite_->updateDisplayedOpacity(displayedOpacity_);
        return true;
    }
    // The old sprite is removed before returning false, which leaves buildSystemFontSprite free to
    // add a new one without two pictures of the text.
    Node::removeChild(systemFontSprite_, true);
    systemFontSprite_ = nullptr;
    return false;
}

void Label::realizeSystemFontSprite() {
    if (!systemFontPending_) return;
    // Cleared before the attempt, so a text that cannot be drawn is not tried again on each frame
    // or query, only once it is marked pending again.
    systemFontPending_ = false;
    if (!redrawSystemFontSprite()) buildSystemFontSprite();
}

// Makes a new texture and sprite for the current text. If the texture cannot be made,
// systemFontSprite_ stays null and the label takes the size of its layout box.
void Label::buildSystemFontSprite() {
    fontKind_ = LabelFontKind::SYSTEM_FONT;
    auto* texture = new Texture2D();
    if (!texture->initWithString(text_.c_str(), fontDefinition_)) {
        texture->release();
        setContentSize(Size(static_cast<float>(labelWidth_), static_cast<float>(labelHeight_)));
        return;
    }
    systemFontSprite_ = Sprite::createWithTexture(texture);
    // Gives up the reference from new, leaving the sprite to keep the texture alive.
    // redrawSystemFontSprite relies on this: its test for a reference count of 1 would fail if the
    // label held one too.
    texture->release();
    if (!systemFontSprite_) return;
    // Anchored at its lower left corner, the sprite covers exactly the label's content area.
    systemFontSprite_->setAnchorPoint(Vec2(0.0f, 0.0f));
    setContentSize(systemFontSprite_->getContentSize());
    if (blendFuncDirty_) systemFontSprite_->setBlendFunc(blendFunc_);
    // Calls the Node version because the label's own addChild is closed to children from outside.
    Node::addChild(systemFontSprite_, 0, Node::INVALID_TAG);
    systemFontSprite_->updateDisplayedColor(displayedColor_);
    systemFontSprite_->updateDisplayedOpacity(displayedOpacity_);
}

void Label::drawSystemFontSprite(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // The texture bakes the fill colour in; a text colour that is not opaque never
    // matches it and is rendered again each time.
    const Color3B fill = fontDefinition_.fontFillColor;
    // Comes before the pending test, so a text laid out again here can be drawn in the same visit.
    if (fill.r != textColor_.r || fill.g != textColor_.g || fill.b != textColor_.b || textColor_.a != 255) {
        updateContent();
    }
    if (systemFontPending_) {
        // Out of sight the picture would not be drawn (the sprite, the label's size at
        // its origin, is culled as the label is): it is made once the label shows. A
        // shadow lies elsewhere, so a label with one is drawn now.
        if (!shadowEnabled_ && !renderer->checkVisibility(transform, contentSize_)) return;
        realizeSystemFontSprite();
    }
    // Needs the text's sprite first, since the shadow is a second sprite over the same texture.
    if (shadowEnabled_ && !shadowSprite_ && systemFontSprite_) {
        shadowSprite_ = Sprite::createWithTexture(systemFontSprite_->getTexture());
        if (shadowSprite_) {
            if (blendFuncDirty_) shadowSprite_->setBlendFunc(blendFunc_);
            shadowSprite_->setAnchorPoint(Vec2(0.0f, 0.0f));
            shadowSprite_->setColor(shadowColor_);
            shadowSprite_->setOpacity(scaledOpacity(shadowOpacity_, displayedOpacity_));
            shadowSprite_->setPosition(Vec2(shadowOffset_.width, shadowOffset_.height));
            Node::addChild(shadowSprite_, 0, Node::INVALID_TAG);
        }
    }
    // The shadow is visited first, so that it lies beneath the text.
    if (shadowSprite_) shadowSprite_->visit(renderer, transform, flags);
    if (systemFontSprite_) systemFontSprite_->visit(renderer, transform, flags);
}

// Colour

void Label::updateDisplayedColor(const Color3B& parentColor) {
    // Multiplies the label's own colour by the parent's and drops the fraction: 200 under a parent
    // value of 128 gives 100.
    displayedColor_.r = static_cast<uint8_t>(realColor_.r * parentColor.r / 255.0);
    displayedColor_.g = static_cast<uint8_t>(realColor_.g * parentColor.g / 255.0);
    displayedColor_.b = static_cast<uint8_t>(realColor_.b * parentColor.b / 255.0);
    // Recolours the atlas quads. A system-font label without an atlas returns from it at once, and
    // its sprites are coloured below.
    updateColor();
    if (systemFontSprite_) systemFontSprite_->updateDisplayedColor(displayedColor_);
    if (shadowSprite_) shadowSprite_->updateDisplayedColor(displayedColor_);
}

void Label::updateDisplayedOpacity(uint8_t parentOpacity) {
    displayedOpacity_ = static_cast<uint8_t>(realOpacity_ * parentOpacity / 255.0);
    updateColor();
    if (systemFontSprite_) systemFontSprite_->updateDisplayedOpacity(displayedOpacity_);
    if (shadowSprite_) shadowSprite_->updateDisplayedOpacity(displayedOpacity_);
}

// Writes the displayed colour and opacity into each vertex of each page, so colour changes need no
// new layout.
void Label::updateColor() {
    if (!textureAtlas_) return;
    Color4B color(displayedColor_.r, displayedColor_.g, displayedColor_.b, displayedOpacity_);
    // Here the colour channels are multiplied by the opacity as well: a red of 200 at opacity 128
    // becomes 100. The alpha itself stays as it is.
    if (opacityModifyRGB_) {
        color.r = static_cast<uint8_t>(color.r * displayedOpacity_ / 255);
        color.g = static_cast<uint8_t>(color.g * displayedOpacity_ / 255);
        color.b = static_cast<uint8_t>(color.b * displayedOpacity_ / 255);
    }
    for (SpriteBatchNode* batch : batchNodes_) {
        TextureAtlas* atlas = batch->getTextureAtlas();
        if (!atlas) continue;
        const ssize_t count = atlas->getTotalQuads();
        if (count == 0) continue;
        V3F_C4B_T2F_Quad* quads = atlas->getQuads();
        for (ssize_t i = 0; i < count; ++i) {
            quads[i].bl.colors = quads[i].br.colors = quads[i].tl.colors = quads[i].tr.colors = color;
        }
    }
}

void Label::setOpacityModifyRGB(bool modify) {
    opacityModifyRGB_ = modify;
    for (Node* child : children_) child->setOpacityModifyRGB(modify);
    if (reusedLetter_) reusedLetter_->setOpacityModifyRGB(true);
}

void Label::setBlendFunc(const BlendFunc& blendFunc) {
    SpriteBatchNode::setBlendFunc(blendFunc);
    // Remembers that a blend function was chosen, so sprites built later take it over. Until then
    // they keep the one they were created with.
    blendFuncDirty_ = true;
    if (systemFontSprite_) systemFontSprite_->setBlendFunc(blendFunc);
    if (shadowSprite_) shadowSprite_->setBlendFunc(blendFunc);
}

}  // namespace wren
