#pragma once

#include <string>

#include "wren/nodes/AtlasNode.h"
#include "wren/text/LabelProtocol.h"

namespace wren {

// A light text node over a char map: each byte of its text picks a cell of the map
// (wrapping at 256), placed side by side with no layout, kerning or wrapping. The
// director's frame-rate display is one.
class LabelAtlas : public AtlasNode, public LabelProtocol {
public:
    // Not initialised: the caller calls initWithString.
    static LabelAtlas* create();

    // Cell sizes in points; false when the atlas node cannot be set up.
    bool initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight, int startChar);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }
    void updateAtlasValues() override;
    std::string getDescription() const override;

protected:
    LabelAtlas() = default;

    void updateColor() override;

    std::string text_;
    int mapStartChar_ = 0;
};

}  // namespace wren
