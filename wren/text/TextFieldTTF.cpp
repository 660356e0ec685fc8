#include "wren/text/TextFieldTTF.h"

#include <algorithm>

#include "wren/base/Director.h"
#include "wren/base/StringUtils.h"
#include "wren/math/AffineTransform.h"
#include "wren/platform/Device.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/TextureAtlas.h"
#include "wren/text/IMEDispatcher.h"

namespace wren {

namespace {

// The bullet U+2022 shown for each byte of a secure text.
constexpr const char* kBullet = "\xE2\x80\xA2";

// The last quad's bottom-right x and its vertical middle, of a page of the label.
bool lastQuad(SpriteBatchNode* page, V3F_C4B_T2F_Quad& quad) {
    TextureAtlas* atlas = page ? page->getTextureAtlas() : nullptr;
    if (!atlas || atlas->getTotalQuads() == 0) return false;
    quad = atlas->getQuads()[atlas->getTotalQuads() - 1];
    return true;
}

void setKeyboardState(bool open) {
    if (GLView* view = Director::getInstance()->getOpenGLView()) view->setIMEKeyboardState(open);
}

}  // namespace

int TextFieldTTF::countCharacters(const char* text, size_t length) {
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        if (!isUtf8ContinuationByte(static_cast<unsigned char>(text[i]))) ++count;
    }
    return count;
}

size_t TextFieldTTF::lastCharacterLength(const std::string& text) {
    if (text.empty()) return 0;
    size_t n = 1;
    size_t i = text.size() - 1;
    while (i > 0 && isUtf8ContinuationByte(static_cast<unsigned char>(text[i]))) {
        --i;
        ++n;
    }
    return n;
}

TextFieldTTF::TextFieldTTF() : Label(nullptr, TextHAlignment::LEFT, TextVAlignment::TOP, false, false) {}

TextFieldTTF::~TextFieldTTF() {
    // Nothing will type into a field that is gone: the keyboard it opened closes.
    if (IMEDispatcher::getInstance()->getAttachedDelegate() == this) {
        IMEDispatcher::getInstance()->removeDelegate(this);
        setKeyboardState(false);
    }
    if (cursorBlinking_) unschedule(scheduleSelector(&TextFieldTTF::blinkCursor));
    if (cursor_) {
        if (cursor_->getParent()) cursor_->removeFromParentAndCleanup(true);
        cursor_->release();
        cursor_ = nullptr;
    }
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeHolder, const std::string& fontName,
                                                     float fontSize) {
    auto* field = new TextFieldTTF();
    if (!field->initWithPlaceHolder(placeHolder, fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    return field;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeHolder, const std::string& fontName, float fontSize) {
    placeHolder_ = placeHolder;
    setSystemFontName(fontName);
    setSystemFontSize(fontSize);
    Label::setTextColor(placeHolderColor_);
    Label::setString(placeHolder_);
    createCursor();
    return true;
}

std::string TextFieldTTF::getDescription() const { return "TextFieldTTF"; }

// ---- keyboard -------------------------------------------------------------------

bool TextFieldTTF::attachWithIME() {
    if (!IMEDelegate::attachWithIME()) return false;
    if (Director::getInstance()->getOpenGLView()) {
        setKeyboardState(true);
        if (!cursorBlinking_) {
            schedule(scheduleSelector(&TextFieldTTF::blinkCursor), kBlinkInterval);
            cursorBlinking_ = true;
            // A field need not be running (the text field widget never enters its
            // renderer), yet its cursor must blink.
            resume();
        }
    }
    return true;
}

bool TextFieldTTF::detachWithIME() {
    const bool detached = IMEDelegate::detachWithIME();
    if (detached) setKeyboardState(false);
    return detached;
}

// The delegate may remove the field, or drop it, from inside any of its calls; the
// keyboard handling after the call still runs on the field.
bool TextFieldTTF::canAttachWithIME() {
    if (!delegate_) return true;
    keepAliveThroughCallout(this);
    return !delegate_->onTextFieldAttachWithIME(this);
}

bool TextFieldTTF::canDetachWithIME() {
    if (!delegate_) return true;
    keepAliveThroughCallout(this);
    return !delegate_->onTextFieldDetachWithIME(this);
}

void TextFieldTTF::insertText(const char* text, size_t length) {
    if (!text) return;
    if (delegate_) keepAliveThroughCallout(this);
    std::string inserted(text, length);
    const size_t lineFeed = inserted.find('\n');
    if (lineFeed != std::string::npos) {
        inserted.resize(lineFeed);
        length = lineFeed;
    }
    if (length > 0) {
        if (delegate_ && delegate_->onTextFieldInsertText(this, inserted.c_str(), length)) return;
        charCount_ += countCharacters(inserted);
        setString(inputText_ + inserted);
        // Told again once the text has changed; the answer no longer matters.
        if (delegate_) delegate_->onTextFieldInsertText(this, inserted.c_str(), length);
    }
    if (lineFeed == std::string::npos) return;
    if (delegate_ && delegate_->onTextFieldInsertText(this, "\n", 1)) return;
    // The return key ends the input and closes the keyboard.
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (inputText_.empty()) return;
    const size_t n = lastCharacterLength(inputText_);
    if (delegate_) keepAliveThroughCallout(this);
    if (delegate_ && delegate_->onTextFieldDeleteBackward(this, inputText_.c_str() + inputText_.size() - n, n)) return;
    if (n == inputText_.size()) {
        inputText_.clear();
        charCount_ = 0;
        Label::setTextColor(placeHolderColor_);
        Label::setString(placeHolder_);
        return;
    }
    setString(inputText_.substr(0, inputText_.size() - n));
}

// ---- text -----------------------------------------------------------------------

std::string TextFieldTTF::shownText() const {
    if (!secureTextEntry_) return inputText_;
    std::string bullets;
    bullets.reserve(inputText_.size() * 3);
    for (size_t i = 0; i < inputText_.size(); ++i) bullets += kBullet;
    return bullets;
}

void TextFieldTTF::setString(const std::string& text) {
    if (text.empty()) {
        inputText_.clear();
    } else {
        inputText_ = text;
    }
    if (inputText_.empty()) {
        Label::setTextColor(placeHolderColor_);
        Label::setString(placeHolder_);
    } else {
        Label::setTextColor(inputTextColor_);
        Label::setString(shownText());
    }
    charCount_ = countCharacters(inputText_);
    updateCursor();
}

void TextFieldTTF::setTextColor(const Color4B& color) {
    inputTextColor_ = color;
    Label::setTextColor(color);
}

void TextFieldTTF::setPlaceHolderColor(const Color3B& color) { placeHolderColor_ = Color4B(color.r, color.g, color.b, 255); }

void TextFieldTTF::setPlaceHolderColor(const Color4B& color) { placeHolderColor_ = color; }

void TextFieldTTF::setPlaceHolder(const std::string& text) {
    placeHolder_ = text;
    if (!inputText_.empty()) return;
    Label::setTextColor(placeHolderColor_);
    Label::setString(placeHolder_);
}

void TextFieldTTF::setSecureTextEntry(bool enabled) {
    if (secureTextEntry_ == enabled) return;
    secureTextEntry_ = enabled;
    setString(inputText_);
}

void TextFieldTTF::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (delegate_ && delegate_->onVisit(this, renderer, parentTransform, parentFlags)) return;
    Label::visit(renderer, parentTransform, parentFlags);
}

// ---- cursor ---------------------------------------------------------------------

void TextFieldTTF::createCursor() {
    if (cursor_) return;
    cursor_ = Label::createWithFont("I", getSystemFontName(), 20);
    if (!cursor_) return;
    cursor_->retain();
    cursor_->setName(kCursorName);
    cursor_->setVisible(false);
    cursor_->setAnchorPoint(Vec2(0.0f, 0.5f));
    cursor_->setColor(Color3B(255, 255, 255));
    cursor_->setLocalZOrder(kCursorZOrder);
}

void TextFieldTTF::setCursorFontSize(int size) {
    if (cursor_) cursor_->setSystemFontSize(static_cast<float>(size));
}

void TextFieldTTF::blinkCursor(float /*dt*/) {
    if (!cursor_) return;
    if (!cursor_->getParent() && parent_) parent_->addChild(cursor_, cursor_->getLocalZOrder());
    // The field may have been laid out anew since the text last changed.
    if (!cursor_->isVisible()) updateCursor();
    cursor_->setVisible(!cursor_->isVisible());
}

void TextFieldTTF::stopCursorBlink() {
    if (!cursorBlinking_) return;
    unschedule(scheduleSelector(&TextFieldTTF::blinkCursor));
    cursorBlinking_ = false;
    if (cursor_) cursor_->setVisible(false);
}

// The width and height of one line of `text` in the field's system font, unwrapped.
Size TextFieldTTF::lineSize(const std::string& text) const {
    FontDefinition definition = fontDefinition_;
    definition.dimensions = Size::ZERO;
    definition.fontName = getSystemFontName();
    definition.fontSize = static_cast<int>(getSystemFontSize());
    return Device::measureText(text.empty() ? "I" : text.c_str(), definition).size;
}

// Where the text shown ends, in the field's own points: after its last character, at
// the middle of its line; the start of the first line for an empty field.
Vec2 TextFieldTTF::textEnd() {
    const Size box = getContentSize();  // lays the text out when it is dirty
    const std::string shown = inputText_.empty() ? std::string() : shownText();
    float lineEnd = 0.0f;
    float lineHeight = 0.0f;
    int line = 1;
    if (!shown.empty() && fontAtlas_ && !batchNodes_.empty()) {
        // Letters of a font atlas: the last glyph's right edge and middle.
        V3F_C4B_T2F_Quad quad;
        if (lastQuad(batchNodes_.front(), quad)) lineEnd = quad.br.vertices.x;
        if (lastQuad(batchNodes_.back(), quad)) return Vec2(lineEnd, (quad.tl.vertices.y + quad.br.vertices.y) / 2.0f);
        return Vec2(lineEnd, box.height / 2.0f);
    }
    const Size one = lineSize(std::string());
    lineHeight = one.height;
    if (!shown.empty()) {
        FontDefinition definition = fontDefinition_;
        definition.fontName = getSystemFontName();
        definition.fontSize = static_cast<int>(getSystemFontSize());
        definition.dimensions = Size(static_cast<float>(labelWidth_), 0.0f);
        const Device::TextLines lines = Device::measureText(shown.c_str(), definition);
        std::string last = shown;
        if (lines.lines > 1 && labelWidth_ > 0) {
            // Wrapped: the last line starts after the longest beginning that fills the
            // lines before it.
            size_t low = 0;
            size_t high = shown.size();
            while (low < high) {
                size_t middle = (low + high + 1) / 2;
                while (middle > low && middle < shown.size() &&
                       (static_cast<unsigned char>(shown[middle]) & 0xC0) == 0x80) {
                    --middle;
                }
                if (middle == low) break;
                if (Device::measureText(shown.substr(0, middle).c_str(), definition).lines < lines.lines) {
                    low = middle;
                } else {
                    high = middle - 1;
                }
            }
            last = shown.substr(low);
            const size_t start = last.find_first_not_of(' ');
            last = start == std::string::npos ? std::string() : last.substr(start);
            line = std::max(1, std::min(lines.lines, lines.shown));
            if (lines.shown > 0) lineHeight = lines.size.height / static_cast<float>(lines.shown);
        }
        lineEnd = last.empty() ? 0.0f : lineSize(last).width;
        if (line == 1) lineHeight = lineSize(shown).height;
    }
    float x = lineEnd;
    if (hAlignment_ == TextHAlignment::CENTER) {
        x = (box.width + lineEnd) / 2.0f;
    } else if (hAlignment_ == TextHAlignment::RIGHT) {
        x = box.width;
    }
    x = std::min(std::max(x, 0.0f), std::max(box.width, lineEnd));
    float top = box.height;
    if (vAlignment_ == TextVAlignment::CENTER) {
        top = (box.height + lineHeight) / 2.0f;
    } else if (vAlignment_ == TextVAlignment::BOTTOM) {
        top = lineHeight;
    }
    const float y = top - lineHeight * (static_cast<float>(line) - 0.5f);
    return Vec2(x, box.height > 0.0f ? std::min(std::max(y, 0.0f), box.height) : y);
}

void TextFieldTTF::updateCursor() {
    if (!cursor_) return;
    // The cursor stands among the field's siblings: the end of the text is taken from
    // the field's points into its parent's.
    // Laid out first: the transform's anchor offset follows the size of the text.
    const Vec2 end = textEnd();
    Vec2 at = PointApplyAffineTransform(end, getNodeToParentAffineTransform());
    cursor_->setString("I");
    // Kept inside the field's box: no taller than the box, and within its height.
    const Rect box = getBoundingBox();
    const float height = cursor_->getContentSize().height;
    float scale = 1.4f;
    if (height > 0.0f && box.size.height > 0.0f) scale = std::min(scale, box.size.height / height);
    cursor_->setScaleY(scale);
    const float half = height * scale / 2.0f;
    if (box.size.height >= 2.0f * half) at.y = std::min(std::max(at.y, box.getMinY() + half), box.getMaxY() - half);
    cursor_->setPosition(at);
}

}  // namespace wren
