/*
 * Shows a text either as quads cut from a font atlas or as one picture drawn with a system font.
 * Setters mostly just record values and raise contentDirty_ or systemFontDirty_; getContentSize,
 * getLetter and getStringNumLines bring the content up to date through updateContent. With an
 * atlas, alignText has the letters laid out and writes one quad per drawable letter; without one,
 * the system-font text is measured and its drawing put off. The label holds one cache reference on
 * its atlas and gives it back whenever the atlas is replaced or dropped.
 */
#include "wren/text/Label.h"

#include <algorithm>

#include "wren/base/Director.h"
#include "wren/base/StringUtils.h"
#include "wren/base/UnicodeConversion.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/FileUtils.h"
#include "wren/renderer/Texture2D.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/text/FontAtlasCache.h"
#include "wren/text/FontFreeType.h"
#include "wren/text/LabelLayout.h"

namespace wren {

namespace {

// Box sides come in as floats; a negative one means no box.
unsigned int boxSide(float value) { return value > 0.0f ? static_cast<unsigned int>(value) : 0u; }

}  // namespace

// Construction

Label::Label(FontAtlas* atlas, TextHAlignment hAlignment, TextVAlignment vAlignment, bool useDistanceField,
             bool useA8Shader)
    : fontAtlas_(atlas),
      hAlignment_(hAlignment),
      vAlignment_(vAlignment),
      useDistanceField_(useDistanceField),
      useA8Shader_(useA8Shader) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // batchNodes_ is indexed by atlas page. The label itself is the batch node of page 0 and stays
    // the first entry; further pages get child batch nodes. Code that walks the children pages
    // therefore starts at index 1.
    batchNodes_.push_back(this);
    customCommand_.func = [this] { onDraw(); };
    reset();
}

Label::~Label() {
    if (fontAtlas_) FontAtlasCache::releaseAtlas(fontAtlas_);
    safeRelease(reusedLetter_);
}

Label* Label::create() {
    auto* label = new Label();
    label->autorelease();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    if (FileUtils::getInstance()->isFileExist(fontFile) &&
        label->setTTFConfig(TrueTypeConfig(fontFile, static_cast<int>(fontSize)))) {
        // The font comes first, then the box, then the text. These calls only mark the content
        // dirty, so the layout runs once, when it is first asked for.
        label->setDimensions(boxSide(dimensions.width), boxSide(dimensions.height));
        label->setString(text);
        label->autorelease();
        return label;
    }
    // The label has not been autoreleased on this path, so its creation reference is dropped
    // directly.
    label->release();
    return nullptr;
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    auto* label = new Label(nullptr, hAlignment, vAlignment);
    label->setSystemFontName(fontName);
    label->setSystemFontSize(fontSize);
    label->setDimensions(boxSide(dimensions.width), boxSide(dimensions.height));
    label->setString(text);
    label->autorelease();
    return label;
}

Label* Label::createWithFont(const std::string& text, const std::string& font, float fontSize,
                             const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    // The font argument is taken as a file path if such a file exists, and as a system font name
    // otherwise.
    if (FileUtils::getInstance()->isFileExist(font)) {
        return createWithTTF(text, font, fontSize, dimensions, hAlignment, vAlignment);
    }
    return createWithSystemFont(text, font, fontSize, dimensions, hAlignment, vAlignment);
}

Label* Label::createWithBMFont(const std::string& descriptionFile, const std::string& text,
                               TextHAlignment hAlignment, int maxLineWidth, const Vec2& imageOffset) {
    auto* label = new Label(nullptr, hAlignment, TextVAlignment::TOP);
    if (!label->setBMFontFilePath(descriptionFile, imageOffset)) {
        label->release();
        return nullptr;
    }
    // Zero means no limit, and negative widths are turned into it before the cast, which would
    // otherwise make them huge.
    label->setMaxLineWidth(maxLineWidth > 0 ? static_cast<unsigned int>(maxLineWidth) : 0u);
    label->setString(text);
    label->autorelease();
    return label;
}

// Returns the label to an empty atlas and the default system font. It serves the constructor and
// the paths where a font cannot be loaded. The text, box and alignment are kept, so after a failed
// font change the same text is measured again with the system font.
void Label::reset() {
    ttfConfig_ = TrueTypeConfig();
    systemFontDirty_ = false;
    systemFontName_ = kDefaultSystemFont;
    systemFontSize_ = 12.0f;
    // Pages, letter sprites and the system-font sprites all go; the content is dirty.
    removeAllChildrenWithCleanup(true);
    if (fontAtlas_) {
        FontAtlasCache::releaseAtlas(fontAtlas_);
        fontAtlas_ = nullptr;
    }
    fontKind_ = LabelFontKind::SYSTEM_FONT;
    effect_ = LabelEffect::NORMAL;
    safeRelease(reusedLetter_);
    textColor_ = Color4B::WHITE;
    textColorF_ = Color4F::WHITE;
    setColor(Color3B::WHITE);
    shadowEnabled_ = false;
    blendFuncDirty_ = false;
}

// Font choice

bool Label::setTTFConfig(const TrueTypeConfig& config) {
    // The cache hands over a reference along with the atlas; setFontAtlas either keeps it or gives
    // it back.
    FontAtlas* atlas = FontAtlasCache::getTTFAtlas(config);
    if (!atlas) {
        reset();
        return false;
    }
    systemFontDirty_ = false;
    // Must be set before setFontAtlas, which resets the effect and shader for every kind other
    // than TTF.
    fontKind_ = LabelFontKind::TTF;
    setFontAtlas(atlas, config.distanceFieldEnabled, true);
    ttfConfig_ = config;
    if (config.outlineSize > 0) {
        // An outline takes precedence over a distance field. The flag is cleared in the stored
        // config too, and the scale functions then stop applying fontScale_.
        ttfConfig_.distanceFieldEnabled = false;
        useDistanceField_ = false;
        useA8Shader_ = false;
        effect_ = LabelEffect::OUTLINE;
        updateShaderProgram();
    } else {
        effect_ = LabelEffect::NORMAL;
        updateShaderProgram();
        if (config.distanceFieldEnabled) {
            // Distance-field glyphs are rendered at 50, so the node is scaled to reach the wanted
            // size: font size 25 at content scale factor 1 gives 0.5, at factor 2 gives 1.
            fontScale_ = static_cast<float>(config.fontSize) / FontFreeType::kDistanceFieldFontSize *
                         Director::getInstance()->getContentScaleFactor();
            // Goes to Node directly because Label::setScale would multiply by fontScale_ a second
            // time. The caller's own scale becomes 1.
            Node::setScale(fontScale_);
        }
    }
    return true;
}

bool Label::setBMFontFilePath(const std::string& descriptionFile, const Vec2& imageOffset) {
    if (!useAtlas(FontAtlasCache::getBMFontAtlas(descriptionFile, imageOffset), LabelFontKind::BMFONT)) return false;
    bmFontFilePath_ = descriptionFile;
    return true;
}

bool Label::setCharMap(const std::string& imageFile, int itemWidth, int itemHeight, int startChar) {
    return useAtlas(FontAtlasCache::getCharMapAtlas(imageFile, itemWidth, itemHeight, startChar),
                    LabelFontKind::CHARMAP);
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar) {
    return useAtlas(FontAtlasCache::getCharMapAtlas(texture, itemWidth, itemHeight, startChar), LabelFontKind::CHARMAP);
}

bool Label::setCharMap(const std::string& plistFile) {
    return useAtlas(FontAtlasCache::getCharMapAtlas(plistFile), LabelFontKind::CHARMAP);
}

bool Label::useAtlas(FontAtlas* atlas, LabelFontKind kind) {
    // A font that cannot be had does not leave the previous one in place: the label falls back to
    // the system font.
    if (!atlas) {
        reset();
        return false;
    }
    fontKind_ = kind;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setSystemFontName(const std::string& fontName) {
    if (fontName == systemFontName_) return;
    systemFontName_ = fontName;
    // Only a flag is raised here. The next getContentSize drops the atlas, if there is one, and
    // measures the text with the system font.
    systemFontDirty_ = true;
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == systemFontSize_) return;
    systemFontSize_ = fontSize;
    systemFontDirty_ = true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader) {
    if (atlas == fontAtlas_) {
        // The caller's extra reference from the cache.
        FontAtlasCache::releaseAtlas(atlas);
        return;
    }
    if (fontAtlas_) {
        // Letters go while the old atlas is still held, since their sprites and quads refer to its
        // pages.
        dropLetters();
        FontAtlasCache::releaseAtlas(fontAtlas_);
    }
    fontAtlas_ = atlas;

    Texture2D* page = atlas->getPageTexture(0);
    if (textureAtlas_) {
        textureAtlas_->setTexture(page);
        // While blendFuncDirty_ is set the current blend function is left alone; otherwise it
        // follows whether the new page has premultiplied alpha.
        if (!blendFuncDirty_) {
            blendFunc_ = page && page->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED
                                                               : BlendFunc::ALPHA_NON_PREMULTIPLIED;
        }
    } else {
        SpriteBatchNode::initWithTexture(page, 30);
    }
    // One sprite serves as the pen for all quads, so a long text needs no sprite per letter. It is
    // retained until reset or the destructor releases it.
    if (!reusedLetter_) {
        reusedLetter_ = Sprite::create();
        reusedLetter_->retain();
        reusedLetter_->setOpacityModifyRGB(opacityModifyRGB_);
        // Anchored at its top left, because letter positions are stored as top-left corners.
        reusedLetter_->setAnchorPoint(Vec2(0.0f, 1.0f));
    }
    reusedLetter_->setBatchNode(this);
    commonLineHeight_ = atlas->getLineHeight();
    contentDirty_ = true;
    useDistanceField_ = distanceFieldEnabled;
    useA8Shader_ = useA8Shader;
    if (fontKind_ != LabelFontKind::TTF) {
        effect_ = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

// Puts the label back on the system font. Without an atlas it only settles the two flags, which is
// the usual case after a system font name or size change.
void Label::dropFontAtlas() {
    if (fontAtlas_) {
        dropLetters();
        // Node::removeChild is called on purpose: the label's own removeChild would drop all pages
        // and reassign batchNodes_ in the middle of this loop.
        for (size_t i = 1; i < batchNodes_.size(); ++i) Node::removeChild(batchNodes_[i], true);
        batchNodes_.assign(1, this);
        FontAtlasCache::releaseAtlas(fontAtlas_);
        fontAtlas_ = nullptr;
    }
    contentDirty_ = true;
    systemFontDirty_ = false;
}

// Text

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    contentDirty_ = true;
    std::u16string utf16;
    // Converted at once, ahead of the layout. If the conversion fails, utf16Text_ keeps its former
    // letters.
    if (utf8ToUtf16(text, utf16)) utf16Text_ = std::move(utf16);
}

void Label::setStringTranslated(const std::string& key) {
    IMutiLanguageVisitor* translator = Director::getInstance()->getMutiLanguageVisitor();
    // Without a translator the label keeps its present text.
    if (!translator) return;
    setString(translator->translate(key));
}

void Label::setDimensions(unsigned int width, unsigned int height) {
    if (width == labelWidth_ && height == labelHeight_) return;
    labelWidth_ = width;
    labelHeight_ = height;
    dimensions_ = Size(static_cast<float>(width), static_cast<float>(height));
    // The box width is also the wrapping limit, and a width of 0 lifts both.
    maxLineWidth_ = width;
    contentDirty_ = true;
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == hAlignment_ && vAlignment == vAlignment_) return;
    hAlignment_ = hAlignment;
    vAlignment_ = vAlignment;
    contentDirty_ = true;
}

void Label::setMaxLineWidth(unsigned int maxLineWidth) {
    // A box width has priority: while one is set, a separate line limit is ignored.
    if (labelWidth_ == 0 && maxLineWidth_ != maxLineWidth) {
        maxLineWidth_ = maxLineWidth;
        contentDirty_ = true;
    }
}

int Label::getStringNumLines() const {
    // The line count is only as fresh as the last update, so a dirty label is updated first, even
    // through this const call.
    if (contentDirty_) const_cast<Label*>(this)->updateContent();
    return lineCount_;
}

void Label::countLines() {
    if (utf16Text_.empty()) {
        lineCount_ = 0;
        return;
    }
    // A newline at the very end opens no line of its own.
    lineCount_ = 1 + static_cast<int>(std::count(utf16Text_.begin(), utf16Text_.end() - 1, u'\n'));
}

// Needs an atlas; updateContent checks for one before calling.
void Label::computeKernings() {
    horizontalKernings_ = fontAtlas_->getFont()->getHorizontalKernings(utf16Text_);
}

// Content

void Label::updateContent() {
    ++contentUpdates_;
    // Rebuilt from text_ first, because the line count, the kernings and the layout below all read
    // the UTF-16 form.
    std::u16string utf16;
    if (utf8ToUtf16(text_, utf16)) utf16Text_ = std::move(utf16);
    countLines();
    if (fontAtlas_) computeKernings();
    if (shadowSprite_) {
        Node::removeChild(shadowSprite_, true);
        shadowSprite_ = nullptr;
    }
    // A system-font text keeps its sprite where it can be drawn into the same texture
    // (see redrawSystemFontSprite).
    if (systemFontSprite_ && (text_.empty() || fontAtlas_)) {
        Node::removeChild(systemFontSprite_, true);
        systemFontSprite_ = nullptr;
    }

    // Set again below only when the system-font text could be measured, so an empty or atlas-drawn
    // text never leaves a drawing pending.
    systemFontPending_ = false;
    if (text_.empty()) {
        // Nothing of the previous text stays: no letters for getLetter, no size for
        // the layouts around the label.
        dropLetters();
        setContentSize(Size(static_cast<float>(labelWidth_), static_cast<float>(labelHeight_)));
    } else if (fontAtlas_) {
        alignText();
    } else {
        // In compatible mode fontDefinition_ is used as it stands; otherwise it is refilled from
        // the label's own settings at each update.
        if (!compatibleMode_) {
            fontDefinition_.fontName = systemFontName_;
            fontDefinition_.fontSize = static_cast<int>(systemFontSize_);
            fontDefinition_.alignment = hAlignment_;
            fontDefinition_.vertAlignment = vAlignment_;
            fontDefinition_.dimensions = Size(static_cast<float>(labelWidth_), static_cast<float>(labelHeight_));
            fontDefinition_.fontFillColor = Color3B(textColor_.r, textColor_.g, textColor_.b);
            fontDefinition_.shadowEnabled = false;
            if (effect_ == LabelEffect::OUTLINE && outlineSize_ > 0) {
                fontDefinition_.strokeEnabled = true;
                fontDefinition_.strokeSize = static_cast<float>(outlineSize_);
                fontDefinition_.strokeColor = Color3B(effectColor_.r, effectColor_.g, effectColor_.b);
            } else {
                fontDefinition_.strokeEnabled = false;
            }
        }
        // Measured now, drawn when first shown: the rows of a long list out of sight cost
        // their layout only, not a picture and a texture each.
        fontKind_ = LabelFontKind::SYSTEM_FONT;
        Size size;
        if (Texture2D::contentSizeForString(text_.c_str(), fontDefinition_, size)) {
            setContentSize(size);
            systemFontPending_ = true;
        } else {
            // Nothing to draw: the old picture goes, the box stays.
            if (systemFontSprite_) {
                Node::removeChild(systemFontSprite_, true);
                systemFontSprite_ = nullptr;
            }
            setContentSize(Size(static_cast<float>(labelWidth_), static_cast<float>(labelHeight_)));
        }
    }
    contentDirty_ = false;
}

// Null for a page that has no batch node; callers treat a letter on such a page as not drawable.
SpriteBatchNode* Label::pageBatchNode(int page) const {
    if (page < 0 || static_cast<size_t>(page) >= batchNodes_.size()) return nullptr;
    return batchNodes_[static_cast<size_t>(page)];
}

// Takes only the sprite away and leaves the quads to the caller, which clears or rewrites them for
// the whole page.
void Label::removeLetterSprite(Sprite* sprite) {
    if (auto* batch = dynamic_cast<SpriteBatchNode*>(sprite->getParent())) batch->removeSpriteWithoutQuad(sprite, true);
}

void Label::dropLetters() {
    for (SpriteBatchNode* batch : batchNodes_) {
        // Copy: removal changes the list.
        std::vector<Node*> children(batch->getChildren().begin(), batch->getChildren().end());
        for (Node* child : children) {
            // Letter sprites are tagged with their index in the text, so a negative tag marks some
            // other child, such as a page node.
            if (child->getTag() < 0) continue;
            if (auto* sprite = dynamic_cast<Sprite*>(child)) removeLetterSprite(sprite);
        }
        if (TextureAtlas* atlas = batch->getTextureAtlas()) atlas->removeAllQuads();
    }
    letters_.clear();
    visibleLetterCount_ = 0;
}

// Lays out the whole text afresh. The quads of every page are cleared first, because
// writeLetterQuads appends and takes its indices from the current quad totals.
void Label::alignText() {
    if (!fontAtlas_ || utf16Text_.empty()) return;
    for (SpriteBatchNode* batch : batchNodes_) batch->getTextureAtlas()->removeAllQuads();
    fontAtlas_->prepareLetters(utf16Text_);
    // Starts at the first page without a node: with one entry and three atlas pages it adds nodes
    // for pages 1 and 2. Stopping at a failure keeps each node's index equal to its page number.
    for (int page = static_cast<int>(batchNodes_.size()); page < fontAtlas_->getPageCount(); ++page) {
        SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(fontAtlas_->getPageTexture(page), 29);
        if (!batch) break;
        batch->setAnchorPoint(Vec2(0.0f, 1.0f));
        batch->setPosition(Vec2(0.0f, 0.0f));
        Node::addChild(batch, 0, Node::INVALID_TAG);
        batchNodes_.push_back(batch);
    }

    LabelLayout::layoutLetters(*this);
    // Wrapping is tried only when the text is too wide: with a limit of 200 a width of 260 wraps
    // and 200 does not. The line breaks move letters, so a second layout follows.
    if (maxLineWidth_ > 0 && contentSize_.width > static_cast<float>(maxLineWidth_) && LabelLayout::wrapLines(*this)) {
        LabelLayout::layoutLetters(*this);
    }
    // Left-aligned text without a box width, and a single line without one, already stand where
    // the layout put them.
    if (labelWidth_ > 0 || (lineCount_ > 1 && hAlignment_ != TextHAlignment::LEFT)) LabelLayout::alignLines(*this);

    // Letter sprites handed out by getLetter follow their letter, or go with it.
    const auto unitCount = static_cast<int>(utf16Text_.size());
    std::vector<Sprite*> letterSprites;
    for (SpriteBatchNode* batch : batchNodes_) {
        std::vector<Node*> children(batch->getChildren().begin(), batch->getChildren().end());
        for (Node* child : children) {
            const int index = child->getTag();
            auto* sprite = dynamic_cast<Sprite*>(child);
            if (index < 0 || !sprite) continue;
            // The text has become shorter than this sprite's index, so there is no letter left for
            // it to follow.
            if (index >= unitCount || static_cast<size_t>(index) >= letters_.size()) {
                removeLetterSprite(sprite);
                continue;
            }
            const LetterDefinition& def = letters_[static_cast<size_t>(index)].def;
            sprite->setTextureRect(Rect(def.u, def.v, def.width, def.height));
            letterSprites.push_back(sprite);
        }
    }

    // Has to run before the loop below, which copies the quad indices it assigns.
    writeLetterQuads();
    for (Sprite* sprite : letterSprites) {
        const auto index = static_cast<size_t>(sprite->getTag());
        const LetterRecord& letter = letters_[index];
        // A sprite whose letter got no quad on its page would draw over another letter's.
        if (static_cast<int>(index) >= visibleLetterCount_ || !letter.def.valid ||
            pageBatchNode(letter.def.textureId) != sprite->getParent()) {
            removeLetterSprite(sprite);
            continue;
        }
        sprite->setAtlasIndex(letter.atlasIndex);
        sprite->setDirty(true);
    }
    updateColor();
}

// Records a letter under its index in the text, which must not be negative. The list grows as
// needed: storing index 4 in an empty list makes 5 records and a visible count of 5. Storing an
// index again overwrites its record and never lowers the count.
void Label::storeLetter(const Vec2& position, const LetterDefinition& definition, int letterIndex) {
    const auto index = static_cast<size_t>(letterIndex);
    if (index >= letters_.size()) letters_.resize(index + 1);
    LetterRecord& record = letters_[index];
    record.def = definition;
    record.position = position;
    record.contentSize = Size(definition.width, definition.height);
    visibleLetterCount_ = std::max(visibleLetterCount_, letterIndex + 1);
}

// A letter that is not shown still takes its slot, so that letters_ stays indexed by position in
// the text. An index past the end of the text records a NUL.
void Label::storeHiddenLetter(int letterIndex) {
    const auto index = static_cast<size_t>(letterIndex);
    if (index >= letters_.size()) letters_.resize(index + 1);
    LetterRecord& record = letters_[index];
    record.def = LetterDefinition();
    record.def.letter = index < utf16Text_.size() ? utf16Text_[index] : u'\0';
    record.position = Vec2(0.0f, 0.0f);
    record.contentSize = Size(0.0f, 0.0f);
    visibleLetterCount_ = std::max(visibleLetterCount_, letterIndex + 1);
}

void Label::writeLetterQuads() {
    const int count = std::min(visibleLetterCount_, static_cast<int>(letters_.size()));
    for (int i = 0; i < count; ++i) {
        LetterRecord& letter = letters_[static_cast<size_t>(i)];
        if (!letter.def.valid) continue;
        SpriteBatchNode* batch = pageBatchNode(letter.def.textureId);
        if (!batch) continue;
        reusedRect_ = Rect(letter.def.u, letter.def.v, letter.def.width, letter.def.height);
        // Texture coordinates are taken relative to the page the letter is on.
        reusedLetter_->setBatchNode(batch);
        reusedLetter_->setTextureRect(reusedRect_, false, reusedRect_.size);
        reusedLetter_->setPosition(letter.position);
        // The quad is appended to its own page, so this index differs from the text index: three
        // valid letters on pages 0, 1 and 0 get 0, 0 and 1. Letters that are not valid use no
        // index.
        letter.atlasIndex = static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
        batch->insertQuadFromSprite(reusedLetter_, letter.atlasIndex);
    }
}

Sprite* Label::getLetter(int letterIndex) {
    if (systemFontDirty_ || fontKind_ == LabelFontKind::SYSTEM_FONT || systemFontSprite_) return nullptr;
    // The index checks and the record below depend on a finished layout, so a pending change is
    // worked in first.
    if (contentDirty_) updateContent();
    if (letterIndex < 0 || letterIndex >= visibleLetterCount_ || static_cast<size_t>(letterIndex) >= letters_.size()) {
        return nullptr;
    }
    const LetterRecord& letter = letters_[static_cast<size_t>(letterIndex)];
    if (!letter.def.valid) return nullptr;
    SpriteBatchNode* batch = pageBatchNode(letter.def.textureId);
    if (!batch) return nullptr;
    // Asking again for the same letter returns the sprite made earlier, as long as it is still a
    // child of its page.
    if (Node* existing = batch->getChildByTag(letterIndex)) return dynamic_cast<Sprite*>(existing);

    const Rect rect(letter.def.u, letter.def.v, letter.def.width, letter.def.height);
    Sprite* sprite = Sprite::createWithTexture(fontAtlas_->getPageTexture(letter.def.textureId), rect);
    if (!sprite) return nullptr;
    sprite->setBatchNode(batch);
    // The record keeps the top-left corner; the sprite is centred on the letter's box.
    sprite->setPosition(Vec2(letter.position.x + rect.size.width / 2, letter.position.y - rect.size.height / 2));
    sprite->setOpacity(realOpacity_);
    // The sprite takes over the letter's existing quad instead of adding one. The tag is the text
    // index, by which later calls and alignText find it.
    batch->addSpriteWithoutQuad(sprite, letter.atlasIndex, letterIndex);
    return sprite;
}

// Node operations

std::string Label::getDescription() const {
    std::string text;
    utf16ToUtf8(utf16Text_, text);
    return formatString("<Label | Tag = %d, Label = '%s'>", tag_, text.c_str());
}

// Callers never see the distance-field factor: with fontScale_ 0.5, setting 2 stores 1 and the
// getter gives back 2. The other scale functions below do the same.
void Label::setScaleX(float scaleX) { Node::setScaleX(useDistanceField_ ? scaleX * fontScale_ : scaleX); }

float Label::getScaleX() const { return useDistanceField_ ? scaleX_ / fontScale_ : scaleX_; }

void Label::setScaleY(float scaleY) { Node::setScaleY(useDistanceField_ ? scaleY * fontScale_ : scaleY); }

float Label::getScaleY() const { return useDistanceField_ ? scaleY_ / fontScale_ : scaleY_; }

void Label::setScale(float scale) { Node::setScale(useDistanceField_ ? scale * fontScale_ : scale); }

const Size& Label::getContentSize() const {
    auto* self = const_cast<Label*>(this);
    // This order matters: dropping the atlas marks the content dirty, so the update that follows
    // already measures with the system font.
    if (systemFontDirty_) self->dropFontAtlas();
    if (contentDirty_) self->updateContent();
    return contentSize_;
}

Rect Label::getBoundingBox() const {
    // Called for its effect: it brings the size up to date before Node works out the box from it.
    getContentSize();
    return Node::getBoundingBox();
}

void Label::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    // The label keeps plain pointers to its special children, so they are cleared before the child
    // can be destroyed.
    if (child == systemFontSprite_) systemFontSprite_ = nullptr;
    if (child == shadowSprite_) shadowSprite_ = nullptr;
    if (std::find(batchNodes_.begin() + 1, batchNodes_.end(), child) != batchNodes_.end()) {
        // The pages are rebuilt together.
        dropLetters();
        // Keeps the child alive while the loop removes the pages, itself among them.
        child->retain();
        for (size_t i = 1; i < batchNodes_.size(); ++i) Node::removeChild(batchNodes_[i], cleanup);
        batchNodes_.assign(1, this);
        child->release();
        contentDirty_ = true;
        return;
    }
    auto* sprite = dynamic_cast<Sprite*>(child);
    // A letter sprite on page 0 has the label as its batch node and must also leave the batch's
    // own records, not just the child list.
    if (sprite && sprite->getBatchNode() == this) {
        removeSpriteWithoutQuad(sprite, cleanup);
        return;
    }
    Node::removeChild(child, cleanup);
}

void Label::removeAllChildrenWithCleanup(bool cleanup) {
    // Unhooks the sprites first, so one that is retained elsewhere does not keep pointing at this
    // batch.
    for (Sprite* sprite : descendants_) sprite->setBatchNode(nullptr);
    descendants_.clear();
    Node::removeAllChildrenWithCleanup(cleanup);
    batchNodes_.assign(1, this);
    systemFontSprite_ = nullptr;
    systemFontPending_ = false;
    shadowSprite_ = nullptr;
    if (textureAtlas_) textureAtlas_->removeAllQuads();
    letters_.clear();
    visibleLetterCount_ = 0;
    contentDirty_ = true;
}

// Both overloads ignore the child, which is neither kept nor drawn. The label's children are its
// own pages and sprites, and page nodes are added through Node::addChild instead.
void Label::addChild(Node* /*child*/, int32_t /*zOrder*/, int32_t /*tag*/) {}

void Label::addChild(Node* /*child*/, int32_t /*zOrder*/, const std::string& /*name*/) {}

Texture2D* Label::getTexture() const { return textureAtlas_ ? textureAtlas_->getTexture() : nullptr; }

}  // namespace wren
