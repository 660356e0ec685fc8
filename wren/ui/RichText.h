#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wren/base/Vector.h"
#include "wren/math/Color.h"
#include "wren/ui/Widget.h"

namespace wren {

class Label;

namespace ui {

// One piece of a rich text.
class RichElement : public Ref {
public:
    enum class Type : int32_t { TEXT = 0 };

    ~RichElement() override = default;

    Type getType() const { return type_; }
    int getTag() const { return tag_; }
    const Color3B& getColor() const { return color_; }
    uint8_t getOpacity() const { return opacity_; }

protected:
    RichElement() = default;
    bool init(int tag, const Color3B& color, uint8_t opacity);

    Type type_ = Type::TEXT;
    // The caller's own; not used in the layout.
    int tag_ = 0;
    Color3B color_;
    uint8_t opacity_ = 255;
};

// A run of text in one font, size, colour and opacity.
class RichElementText : public RichElement {
public:
    // `fontName`: a TrueType file when one of that name exists, else a system font.
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);

    const std::string& getText() const { return text_; }
    const std::string& getFontName() const { return fontName_; }
    float getFontSize() const { return fontSize_; }

protected:
    RichElementText() = default;

    std::string text_;
    std::string fontName_;
    float fontSize_ = 0.0f;
};

// Text pieces of their own colours, fonts and sizes, one after another. With a fixed
// width they wrap into lines from the top down, each piece standing on the bottom of
// its line; sized by its content they make one line. The pieces are laid out at the
// next draw, so the size is known only after that.
class RichText : public Widget {
public:
    static RichText* create();

    // Appends a piece; everything is laid out again at the next draw.
    void pushBackElement(RichElement* element);

    void setAnchorPoint(const Vec2& point) override;
    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    std::string getDescription() const override;
    bool init() override;

    // The node that holds the pieces' labels, in line order after a draw.
    Node* getContainer() const { return container_; }

protected:
    RichText() = default;

    void initRenderer() override;
    // Lays the pieces out again when anything changed since the last time.
    void layoutPieces();
    void addNewLine();
    void placeTextPiece(const std::string& text, const std::string& fontName, const Color3B& color, uint8_t opacity,
                        float fontSize);
    void positionRenderers();
    // A label for a piece, coloured; null when its font cannot be loaded.
    Label* makeRenderer(const std::string& text, const std::string& fontName, float fontSize,
                        const Color3B& color, uint8_t opacity) const;

    bool formatDirty_ = true;
    Vector<RichElement*> elements_;
    // The renderers of each line, during one layout.
    std::vector<Vector<Node*>> lines_;
    // Width still free on the current line, during one layout.
    float spaceLeft_ = 0.0f;
    Node* container_ = nullptr;
};

}  // namespace ui
}  // namespace wren
