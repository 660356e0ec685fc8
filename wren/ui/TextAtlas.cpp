/*
 * Shows text cut from a char-map image through a Label child. All content arrives through
 * setProperty, which configures the label, passes its size to the widget and marks it for
 * refitting; adaptRenderers does the fitting later. The arguments are also kept, so that a clone
 * can be made by replaying the same call.
 */
#include "wren/ui/TextAtlas.h"

#include "wren/text/Label.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

TextAtlas* TextAtlas::create() {
    auto* widget = new TextAtlas();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* TextAtlas::createInstance() { return create(); }

std::string TextAtlas::getDescription() const { return "TextAtlas"; }

void TextAtlas::initRenderer() {
    renderer_ = Label::create();
    renderer_->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(renderer_, -1, -1);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap) {
    text_ = stringValue;
    charMapFile_ = charMapFile;
    cellWidth_ = itemWidth;
    cellHeight_ = itemHeight;
    firstCharacter_ = startCharMap;
    // Only the first byte counts: "0" gives 48. The signed cast makes a byte above 127 negative
    // whatever the platform's char is, so 200 becomes -56.
    const int first = startCharMap.empty() ? 0 : static_cast<int>(static_cast<signed char>(startCharMap[0]));
    renderer_->setCharMap(charMapFile, itemWidth, itemHeight, first);
    // The char map is set before the string, so the size read next is that of the text in the new
    // cells.
    renderer_->setString(stringValue);
    updateContentSizeWithTextureSize(renderer_->getContentSize());
    rendererDirty_ = true;
}

Node* TextAtlas::getVirtualRenderer() { return renderer_; }

Size TextAtlas::getVirtualRendererSize() const { return renderer_->getContentSize(); }

void TextAtlas::onSizeChanged() {
    Widget::onSizeChanged();
    rendererDirty_ = true;
}

void TextAtlas::adaptRenderers() {
    if (!rendererDirty_) return;
    fitRendererToSize(renderer_, contentSize_, ignoreSize_);
    rendererDirty_ = false;
}

Widget* TextAtlas::createCloneInstance() { return create(); }

void TextAtlas::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<TextAtlas*>(widget);
    if (!model) return;
    setProperty(model->text_, model->charMapFile_, model->cellWidth_, model->cellHeight_, model->firstCharacter_);
}

}  // namespace wren::ui
