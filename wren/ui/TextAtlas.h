#pragma once

#include <string>

#include "wren/ui/Widget.h"

namespace wren {

class Label;

namespace ui {

// Digits or other characters from a char-map image: a grid of equal cells, one per
// character code from a first character on.
class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    static Ref* createInstance();

    // The text, the char-map image, the cell size, and the character of the first
    // cell (the first byte of `startCharMap`; none when it is empty).
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;

protected:
    TextAtlas() = default;

    void initRenderer() override;
    void onSizeChanged() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    Label* renderer_ = nullptr;
    std::string text_;
    std::string charMapFile_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    std::string firstCharacter_;
    bool rendererDirty_ = true;
};

}  // namespace ui
}  // namespace wren
