/*
 * Turns a list of text pieces into labels and arranges them in one line or in wrapped lines, as
 * late as the next draw. Adding a piece or changing the sizing mode only raises formatDirty_;
 * visit then runs layoutPieces before the base class draws. layoutPieces collects labels in
 * lines_, through placeTextPiece when the width is fixed, and positionRenderers moves them into
 * the container and sets the final size. lines_ and spaceLeft_ carry the state between these steps
 * and mean nothing outside one layout.
 */
#include "wren/ui/RichText.h"

#include <algorithm>

#include "wren/base/StringUtils.h"
#include "wren/platform/FileUtils.h"
#include "wren/text/Label.h"

namespace wren::ui {

namespace {

// The byte length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// cannot start one.
size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    // The high bits of the lead byte give the length: 0xE4 & 0xF0 is 0xE0, so the sequence has
    // three bytes. A continuation byte such as 0x9F matches none of the masks and ends at 0.
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// Splits after `count` characters; both parts empty when a lead byte is not valid.
void splitAfter(const std::string& text, int count, std::string& left, std::string& right) {
    // Counts in bytes while the loop counts characters: for "héllo" and a count of 2 it goes from
    // 0 to 1 to 3, which gives "hé" and "llo". A count of 0 leaves everything on the right.
    size_t at = 0;
    for (int i = 0; i < count && at < text.size(); ++i) {
        const size_t length = sequenceLength(static_cast<unsigned char>(text[at]));
        if (length == 0) {
            left.clear();
            right.clear();
            return;
        }
        at += length;
    }
    // A sequence cut short at the end of the text can carry the offset past it, and substr throws
    // when it starts beyond the end.
    at = std::min(at, text.size());
    left = text.substr(0, at);
    right = text.substr(at);
}

}  // namespace

// ---- pieces -------------------------------------------------------------------

bool RichElement::init(int tag, const Color3B& color, uint8_t opacity) {
    tag_ = tag;
    color_ = color;
    opacity_ = opacity;
    return true;
}

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
    auto* element = new RichElementText();
    element->init(tag, color, opacity);
    element->type_ = Type::TEXT;
    element->text_ = text;
    element->fontName_ = fontName;
    element->fontSize_ = fontSize;
    element->autorelease();
    return element;
}

// ---- widget -------------------------------------------------------------------

RichText* RichText::create() {
    auto* widget = new RichText();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

bool RichText::init() { return Widget::init(); }

std::string RichText::getDescription() const { return "RichText"; }

void RichText::initRenderer() {
    container_ = Node::create();
    container_->setAnchorPoint(Vec2(0.5f, 0.5f));
    // A protected child stays out of the widget's ordinary children, so removing those does not
    // take the container away.
    addProtectedChild(container_, 0, -1);
}

void RichText::pushBackElement(RichElement* element) {
    if (!element) return;
    elements_.pushBack(element);
    formatDirty_ = true;
}

void RichText::setAnchorPoint(const Vec2& point) {
    Widget::setAnchorPoint(point);
    container_->setAnchorPoint(point);
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    // Setting the same mode again must not throw away a finished layout.
    if (ignoreSize_ == ignore) return;
    formatDirty_ = true;
    Widget::ignoreContentAdaptWithSize(ignore);
}

Size RichText::getVirtualRendererSize() const { return container_->getContentSize(); }

void RichText::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // A disabled rich text is neither laid out nor drawn.
    if (!enabled_) return;
    // Has to come before the base visit, so that fresh labels are drawn in this same pass.
    layoutPieces();
    Widget::visit(renderer, parentTransform, parentFlags);
}

Label* RichText::makeRenderer(const std::string& text, const std::string& fontName, float fontSize,
                              const Color3B& color, uint8_t opacity) const {
    // The zero size leaves the label without a box of its own; line breaks are the work of
    // placeTextPiece.
    Label* label = FileUtils::getInstance()->isFileExist(fontName)
                       ? Label::createWithTTF(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT,
                                              TextVAlignment::TOP)
                       : Label::createWithSystemFont(text, fontName, fontSize, Size::ZERO, TextHAlignment::LEFT,
                                                     TextVAlignment::TOP);
    if (!label) return nullptr;
    label->setColor(color);
    label->setOpacity(opacity);
    return label;
}

void RichText::addNewLine() {
    spaceLeft_ = customSize_.width;
    lines_.emplace_back();
}

void RichText::layoutPieces() {
    if (!formatDirty_) return;
    container_->removeAllChildrenWithCleanup(true);
    lines_.clear();
    // There is at least one line from here on, even without pieces, so back() and front() on
    // lines_ are valid below.
    addNewLine();
    for (RichElement* element : elements_) {
        if (element->getType() != RichElement::Type::TEXT) continue;
        auto* piece = static_cast<RichElementText*>(element);
        // Sized by its content, the text has no width to wrap at, so each label joins the first
        // line whole.
        if (ignoreSize_) {
            if (Label* label = makeRenderer(piece->getText(), piece->getFontName(), piece->getFontSize(),
                                            piece->getColor(), piece->getOpacity())) {
                lines_.back().pushBack(label);
            }
        } else {
            placeTextPiece(piece->getText(), piece->getFontName(), piece->getColor(), piece->getOpacity(),
                           piece->getFontSize());
        }
    }
    positionRenderers();
    formatDirty_ = false;
}

void RichText::placeTextPiece(const std::string& text, const std::string& fontName, const Color3B& color,
                              uint8_t opacity, float fontSize) {
    // Made to measure the text, and used as it stands when it fits. Otherwise its place is taken
    // by a label for the part that stays.
    Label* whole = makeRenderer(text, fontName, fontSize, color, opacity);
    if (!whole) return;
    const float width = whole->getContentSize().width;
    spaceLeft_ -= width;
    if (spaceLeft_ >= 0.0f) {
        lines_.back().pushBack(whole);
        return;
    }

    // Split by proportion, without measuring glyphs.
    const float overstep = -spaceLeft_ / width;
    const int count = utf8CharacterCount(text);
    int keep = static_cast<int>(static_cast<float>(count) * (1.0f - overstep));
    // Every fresh line takes something, or the text would be handed on from line to
    // line for ever: at least one character, or the whole text when it cannot be split.
    if (keep <= 0 && lines_.back().empty()) {
        if (count <= 1) {
            lines_.back().pushBack(whole);
            return;
        }
        keep = 1;
    }
    std::string left, right;
    splitAfter(text, keep, left, right);
    if (keep > 0) {
        if (Label* label = makeRenderer(left, fontName, fontSize, color, opacity)) lines_.back().pushBack(label);
    }
    addNewLine();
    // The rest is measured afresh against a full line and may be split again. An empty rest ends
    // the recursion.
    if (!right.empty()) placeTextPiece(right, fontName, color, opacity, fontSize);
}

void RichText::positionRenderers() {
    if (ignoreSize_) {
        float x = 0.0f;
        float height = 0.0f;
        for (Node* renderer : lines_.front()) {
            renderer->setAnchorPoint(Vec2(0, 0));
            renderer->setPosition(Vec2(x, 0));
            container_->addChild(renderer, 1);
            const Size size = renderer->getContentSize();
            x += size.width;
            height = std::max(height, size.height);
        }
        container_->setContentSize(Size(x, height));
    } else {
        // Heights are gathered first, because a line's bottom depends on its tallest piece. In a
        // box 100 high, lines of 20 and 30 stand at y 80 and y 50.
        std::vector<float> heights;
        heights.reserve(lines_.size());
        for (const Vector<Node*>& line : lines_) {
            float height = 0.0f;
            for (Node* renderer : line) height = std::max(height, renderer->getContentSize().height);
            heights.push_back(height);
        }
        // From the top down, each piece on the bottom of its line; lines past the box
        // hang below it.
        float y = customSize_.height;
        for (size_t i = 0; i < lines_.size(); ++i) {
            y -= heights[i];
            float x = 0.0f;
            for (Node* renderer : lines_[i]) {
                renderer->setAnchorPoint(Vec2(0, 0));
                renderer->setPosition(Vec2(x, y));
                container_->addChild(renderer, 1);
                x += renderer->getContentSize().width;
            }
        }
        container_->setContentSize(contentSize_);
    }
    // The container has the labels as children by now, so the working lists can go.
    lines_.clear();
    const Size size = ignoreSize_ ? container_->getContentSize() : customSize_;
    updateContentSizeWithTextureSize(size);
    container_->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
}

}  // namespace wren::ui
