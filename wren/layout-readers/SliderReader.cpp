/*
 * Fills a slider from JSON or binary options, using one table to link image keys to the methods
 * that load them. Both paths share that table, so a new image needs one more row and no new
 * branch. The JSON path looks up the rows in table order; the binary path matches incoming keys
 * against them and leaves length and percent until the walk has ended.
 */
#include "wren/layout-readers/SliderReader.h"

#include <rapidjson/document.h>

#include "wren/layout-readers/BinaryLayoutLoader.h"
#include "wren/layout-readers/JsonHelper.h"
#include "wren/ui/Slider.h"

namespace wrenkit {

using wren::ui::Slider;
using wren::ui::Widget;

namespace {

// One row of the table: an option key and the Slider member function that takes the resolved path
// and resource type.
struct SliderImage {
    const char* key;
    void (Slider::*load)(const std::string&, Widget::TextureResType);
};
const SliderImage kSliderImages[] = {
    {"barFileNameData", &Slider::loadBarTexture},
    {"ballNormalData", &Slider::loadBallTextureNormal},
    {"ballPressedData", &Slider::loadBallTexturePressed},
    {"ballDisabledData", &Slider::loadBallTextureDisabled},
    {"progressBarData", &Slider::loadProgressBarTexture},
};

}  // namespace

WRENKIT_DEFINE_READER(SliderReader)

void SliderReader::readJsonOptions(Widget* widget, const rapidjson::Value& options) {
    WidgetReader::readJsonOptions(widget, options);
    JsonHelper* json = JsonHelper::getInstance();
    auto* slider = static_cast<Slider*>(widget);
    const bool scale9 = json->getBooleanValue(options, "scale9Enable");
    slider->setScale9Enabled(scale9);
    slider->setPercent(json->getIntValue(options, "percent"));
    const float length = json->getFloatValue(options, "length", 290.0f);
    for (const SliderImage& image : kSliderImages) {
        const ImageOption option = jsonImage(options, image.key);
        (slider->*image.load)(option.path, option.type);
        // Resizing waits for the bar texture because the height is read back from the slider at
        // this point. With no length key and a height of 14, the size becomes 290 by 14; the ball
        // and progress images load afterwards.
        if (image.load == &Slider::loadBarTexture && scale9) {
            slider->setContentSize(wren::Size(length, slider->getContentSize().height));
        }
    }
    WidgetReader::readJsonColorOptions(widget, options);
}

void SliderReader::readBinaryOptions(Widget* widget, const BinaryLayoutLoader* loader,
                                     const BinaryLayoutNode* options) {
    auto* slider = static_cast<Slider*>(widget);
    beginBinaryOptions(widget);
    // Begins with the current percent, so that setting it after the walk is harmless when the key
    // is missing.
    int percent = slider->getPercent();
    float length = 0.0f;
    readBinaryKeys(widget, loader, options, [&](const char* key, const char* value, const BinaryLayoutNode& child) {
        if (isKey(key, "scale9Enable")) {
            slider->setScale9Enabled(textToBool(value));
        } else if (isKey(key, "percent")) {
            percent = textToInt(value);
        } else if (isKey(key, "length")) {
            length = textToFloat(value);
        } else {
            for (const SliderImage& image : kSliderImages) {
                if (!isKey(key, image.key)) continue;
                const ImageOption option = binaryImage(loader, child);
                (slider->*image.load)(option.path, option.type);
                // Leaves just the lambda, not the method: the walk goes on with the next key.
                return;
            }
        }
    });
    // Done after the walk since scale9Enable, length and the bar image may come in any order, and
    // all three affect the resulting size.
    if (slider->isScale9Enabled()) slider->setContentSize(wren::Size(length, slider->getContentSize().height));
    slider->setPercent(percent);
    endBinaryOptions(widget);
}

}  // namespace wrenkit
