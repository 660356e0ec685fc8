#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Kestrel/src/scene/ITextureSurface.h"
#include "Kestrel/src/scene/Node2D.h"
#include "Kestrel/src/scene/Renderable.h"

namespace wren {
class Label;
}

namespace kestrel {

// A line of text in the layer's scene. An invisible engine label (TrueType or bitmap
// font) lays the glyphs out; the node copies the label's glyph quads out of its
// atlases, scaled to scene units (a label point is 1/80 of a unit) and centred
// horizontally on the node, and draws them in one batch per atlas texture, after a
// black drop shadow when that is on.
class StaticTextNode : public Node2D, public Renderable {
public:
    // Label points per scene unit.
    static constexpr float kPointsPerUnit = 80.0f;

    struct TextVertexGroup {
        ref_ptr<ITextureSurface> texture;  // wraps the atlas page's engine texture
        int32_t count = 0;                 // glyph vertices on that page
    };

    enum : uint32_t {
        CHANGED_FONT_NAME = 1,
        CHANGED_FONT_SIZE = 2,
        CHANGED_TEXT = 4,
        CHANGED_POSITION = 8,
    };

    StaticTextNode() = default;
    ~StaticTextNode() override;

    void submitRender(ISceneRender* render) override;
    Vector2F* texcoord(int index) override;

    void renderAll() override;
    // The glyphs' box in the world; the children are not included. Without glyphs
    // the previous box stays.
    const RectF& worldBox(bool withChildren) override;
    int getType() const override { return KIND_TEXT; }
    Renderable* asRenderable() override { return this; }

    // With `translate`, the text is a key for the director's text translator.
    void setText(const std::string& text, bool translate = false);
    const std::string& getText() const { return text_; }
    // Taken when the label is made: a label that exists keeps its font and size.
    void setFontSize(float size);
    void setFontName(const std::string& name, bool trueType = true);
    void setPosition(const Vector2F& offset);
    const Vector2F& getPosition() const { return offset_; }
    void setEnableShadow(bool on) { shadow_ = on; }

    // Lays the glyphs out again when something changed (drawing does it too).
    void rebuild();
    wren::Label* label() const { return label_; }
    int32_t vertexCount() const { return vertexCount_; }
    const std::vector<TextVertexGroup>& groups() const { return groups_; }
    uint32_t changed() const { return changed_; }

private:
    bool makeLabel();

    std::vector<Vector2F> texcoords_;
    std::string text_;
    std::string fontName_;
    bool translate_ = false;
    bool trueType_ = true;
    wren::Label* label_ = nullptr;  // retained
    std::vector<TextVertexGroup> groups_;
    float fontSize_ = 0.0f;
    uint32_t changed_ = CHANGED_FONT_NAME | CHANGED_FONT_SIZE | CHANGED_TEXT | CHANGED_POSITION;
    int32_t vertexCount_ = 0;
    Vector2F offset_;
    Vector2F shadowOffset_{0.03f, -0.03f};
    bool shadow_ = false;
};

}  // namespace kestrel
