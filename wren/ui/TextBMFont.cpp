/*
 * Shows text in a bitmap font through a Label child. The font and the text may come in either
 * order: setString stores the text at once but touches the label only when a font is set, and
 * setFntFile then replays the stored text. Size changes raise a flag that adaptRenderers later
 * clears by fitting the label.
 */
#include "wren/ui/TextBMFont.h"

#include "wren/text/Label.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

TextBMFont* TextBMFont::create() {
    auto* widget = new TextBMFont();
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* TextBMFont::createInstance() { return create(); }

std::string TextBMFont::getDescription() const { return "TextBMFont"; }

void TextBMFont::initRenderer() {
    renderer_ = Label::create();
    addProtectedChild(renderer_, -1, -1);
}

void TextBMFont::setFntFile(const std::string& fileName) {
    if (fileName.empty()) return;
    fontFile_ = fileName;
    renderer_->setBMFontFilePath(fileName, Vec2(0, 0));
    // Must be set before the setString call, which would otherwise return without giving the label
    // its text.
    fontFileSet_ = true;
    setString(text_);
}

void TextBMFont::setString(const std::string& value) {
    text_ = value;
    // Without a font the text waits for setFntFile.
    if (!fontFileSet_) return;
    renderer_->setString(value);
    updateContentSizeWithTextureSize(renderer_->getContentSize());
    rendererDirty_ = true;
}

Node* TextBMFont::getVirtualRenderer() { return renderer_; }

Size TextBMFont::getVirtualRendererSize() const { return renderer_->getContentSize(); }

void TextBMFont::onSizeChanged() {
    Widget::onSizeChanged();
    rendererDirty_ = true;
}

void TextBMFont::adaptRenderers() {
    if (!rendererDirty_) return;
    fitRendererToSize(renderer_, contentSize_, ignoreSize_);
    rendererDirty_ = false;
}

Widget* TextBMFont::createCloneInstance() { return create(); }

void TextBMFont::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<TextBMFont*>(widget);
    if (!model) return;
    // If the model has no font, this does nothing and the next call merely stores the text, so the
    // copy waits for a font just as the model does.
    setFntFile(model->fontFile_);
    setString(model->text_);
}

}  // namespace wren::ui
