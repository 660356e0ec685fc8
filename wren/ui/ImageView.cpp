/*
 * Implements a widget that shows one image through a single renderer node, either a plain sprite
 * or a scale-9 sprite. Loading stores the name and type, fills the renderer, records its size and
 * marks it for fitting; adaptRenderers later does the fitting once, however many changes came
 * before. The flag scale9Enabled_ decides which type the renderer is cast to, so flag and node
 * have to change together. Switching modes therefore builds a new renderer and reloads the stored
 * image into it.
 */
#include "wren/ui/ImageView.h"

#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/Sprite.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

ImageView* ImageView::create() {
    auto* widget = new ImageView();
    // Until autorelease is called the object belongs to this function alone, so a failed init can
    // delete it directly.
    if (!widget->init()) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

ImageView* ImageView::create(const std::string& imageFileName, TextureResType texType) {
    auto* widget = new ImageView();
    if (!widget->init(imageFileName, texType)) {
        delete widget;
        return nullptr;
    }
    widget->autorelease();
    return widget;
}

Ref* ImageView::createInstance() { return create(); }

bool ImageView::init() {
    if (!Widget::init()) return false;
    imageTexType_ = TextureResType::LOCAL;
    return true;
}

bool ImageView::init(const std::string& imageFileName, TextureResType texType) {
    // Goes to Widget::init rather than the no-argument init, because loadTexture sets the texture
    // type itself. An empty name still succeeds and leaves the widget without an image.
    if (!Widget::init()) return false;
    loadTexture(imageFileName, texType);
    return true;
}

std::string ImageView::getDescription() const { return "ImageView"; }

void ImageView::initRenderer() {
    imageRenderer_ = Sprite::create();
    addProtectedChild(imageRenderer_, kRendererZ, kRendererTag);
}

void ImageView::loadTexture(const std::string& fileName, TextureResType texType) {
    if (fileName.empty()) return;
    textureFile_ = fileName;
    imageTexType_ = texType;
    if (scale9Enabled_) {
        auto* scale9 = static_cast<extension::Scale9Sprite*>(imageRenderer_);
        loadWidgetImage(scale9, fileName, texType, capInsets_);
    } else {
        loadWidgetImage(static_cast<Sprite*>(imageRenderer_), fileName, texType, FrameSource::ON_DEMAND);
    }
    imageTextureSize_ = imageRenderer_->getContentSize();
    updateFlippedX();
    updateFlippedY();
    updateContentSizeWithTextureSize(imageTextureSize_);
    imageRendererAdaptDirty_ = true;
}

void ImageView::updateFlippedX() {
    if (scale9Enabled_) {
        // A scale-9 renderer is mirrored by a negative scale, so the fitting code must not reset
        // its scale.
        imageRenderer_->setScaleX(flippedX_ ? -1.0f : 1.0f);
    } else {
        static_cast<Sprite*>(imageRenderer_)->setFlippedX(flippedX_);
    }
}

void ImageView::updateFlippedY() {
    if (scale9Enabled_) {
        imageRenderer_->setScaleY(flippedY_ ? -1.0f : 1.0f);
    } else {
        static_cast<Sprite*>(imageRenderer_)->setFlippedY(flippedY_);
    }
}

void ImageView::setScale9Enabled(bool enabled) {
    if (scale9Enabled_ == enabled) return;
    // The flag changes before loadTexture runs, since the casts there and in the flip methods
    // follow it. The name and type survive the swap and refill the new node.
    scale9Enabled_ = enabled;
    removeProtectedChild(imageRenderer_, true);
    imageRenderer_ = createImageRenderer(scale9Enabled_);
    loadTexture(textureFile_, imageTexType_);
    addProtectedChild(imageRenderer_, kRendererZ, kRendererTag);
    switchIgnoreSizeForScale9(scale9Enabled_, prevIgnoreSize_);
    setCapInsets(capInsets_);
}

void ImageView::ignoreContentAdaptWithSize(bool ignore) {
    ignoreSizeUnlessScale9(ignore, scale9Enabled_, prevIgnoreSize_);
}

void ImageView::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    if (scale9Enabled_) static_cast<extension::Scale9Sprite*>(imageRenderer_)->setCapInsets(capInsets);
}

void ImageView::onSizeChanged() {
    Widget::onSizeChanged();
    imageRendererAdaptDirty_ = true;
}

void ImageView::adaptRenderers() {
    if (!imageRendererAdaptDirty_) return;
    imageTextureScaleChangedWithSize();
    imageRendererAdaptDirty_ = false;
}

void ImageView::imageTextureScaleChangedWithSize() {
    if (ignoreSize_) {
        if (!scale9Enabled_) imageRenderer_->setScale(1.0f);
    } else if (scale9Enabled_) {
        // Stretched by preferred size instead of scale, which keeps the corners intact and the
        // mirroring sign in place.
        static_cast<extension::Scale9Sprite*>(imageRenderer_)->setPreferredSize(contentSize_);
    } else {
        const Size textureSize = imageRenderer_->getContentSize();
        // Guards the divisions below. With a 100x100 texture and a 200x50 widget they give scales
        // of 2 and 0.5.
        if (textureSize.width <= 0.0f || textureSize.height <= 0.0f) {
            imageRenderer_->setScale(1.0f);
            return;
        }
        imageRenderer_->setScaleX(contentSize_.width / textureSize.width);
        imageRenderer_->setScaleY(contentSize_.height / textureSize.height);
    }
    imageRenderer_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
}

Widget* ImageView::createCloneInstance() { return create(); }

void ImageView::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<ImageView*>(widget);
    if (!model) return;
    // Set before setScale9Enabled, which passes it to switchIgnoreSizeForScale9.
    prevIgnoreSize_ = model->prevIgnoreSize_;
    setScale9Enabled(model->scale9Enabled_);
    // The insets first: a scale-9 image is then cut once, when it is loaded.
    capInsets_ = model->capInsets_;
    loadTexture(model->textureFile_, model->imageTexType_);
    setCapInsets(model->capInsets_);
}

}  // namespace wren::ui
