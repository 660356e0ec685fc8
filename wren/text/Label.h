#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wren/math/Color.h"
#include "wren/math/Geometry.h"
#include "wren/math/Mat4.h"
#include "wren/nodes/SpriteBatchNode.h"
#include "wren/platform/FontDefinition.h"
#include "wren/renderer/CustomCommand.h"
#include "wren/text/FontAtlas.h"
#include "wren/text/FontTypes.h"
#include "wren/text/LabelProtocol.h"

namespace wren {

class Sprite;
class Texture2D;

enum class LabelFontKind { TTF = 0, BMFONT = 1, CHARMAP = 2, SYSTEM_FONT = 3 };
// The shadow is a flag of its own, not an effect.
enum class LabelEffect { NORMAL = 0, OUTLINE = 1, GLOW = 3 };

// The node that draws one text, in a TrueType font, a bitmap font, a char map (all
// three through a shared font atlas: one quad per letter, one draw call per atlas
// page) or a system font rendered whole into one texture. Layout is lazy: setters
// mark the content dirty and the next visit or size query lays the text out once.
class Label : public SpriteBatchNode, public LabelProtocol {
public:
    // One per UTF-16 unit of the laid-out text.
    struct LetterRecord {
        LetterDefinition def;
        // Top-left corner of the letter's box, in points.
        Vec2 position;
        Size contentSize;
        // The letter's quad in its page's batch node.
        int atlasIndex = 0;
    };

    static constexpr const char* kDefaultSystemFont = "Helvetica";

    // An empty label in the default system font, left and top aligned.
    static Label* create();
    // Null when the font file does not exist or cannot be read.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // Never null.
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    // TrueType when `font` names an existing file, else the system font of that name.
    static Label* createWithFont(const std::string& text, const std::string& font, float fontSize,
                                 const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                 TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the description or its page image cannot be read.
    static Label* createWithBMFont(const std::string& descriptionFile, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2(0, 0));

    ~Label() override;

    // Font choice: false (and the label back on the default system font) when the
    // font cannot be had.
    virtual bool setTTFConfig(const TrueTypeConfig& config);
    virtual const TrueTypeConfig& getTTFConfig() const { return ttfConfig_; }
    virtual bool setBMFontFilePath(const std::string& descriptionFile, const Vec2& imageOffset = Vec2(0, 0));
    virtual bool setCharMap(const std::string& imageFile, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startChar);
    virtual bool setCharMap(const std::string& plistFile);
    // The switch to the system font happens at the next visit or size query.
    virtual void setSystemFontName(const std::string& fontName);
    virtual const std::string& getSystemFontName() const { return systemFontName_; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return systemFontSize_; }

    void setString(const std::string& text) override;
    const std::string& getString() const override { return text_; }

    // Effects, drawing and colour.
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    // Shadows are never blurred: the radius is accepted and ignored.
    virtual void enableShadow(const Color4B& shadowColor = Color4B::BLACK, const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    // TrueType labels only: switches to a distance-field atlas.
    virtual void enableGlow(const Color4B& glowColor);
    virtual void disableEffect();

    virtual void updateContent();
    // A sprite standing for one letter, which the caller may move, scale or colour;
    // null for a letter with nothing to draw.
    virtual Sprite* getLetter(int letterIndex);
    // The definition is then used as it is for the system-font texture.
    virtual void setFontDefinition(const FontDefinition& definition);
    const FontDefinition& getFontDefinition() const { return fontDefinition_; }
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    virtual void alignText();
    virtual void updateShaderProgram();

    void setDimensions(unsigned int width, unsigned int height);
    const Size& getDimensions() const { return dimensions_; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return hAlignment_; }
    TextVAlignment getVerticalAlignment() const { return vAlignment_; }
    // Only while the label has no box width.
    void setMaxLineWidth(unsigned int maxLineWidth);
    unsigned int getMaxLineWidth() const { return maxLineWidth_; }
    void reset();
    // Shows the game's translation of `key`; without an installed translator nothing
    // changes.
    void setStringTranslated(const std::string& key);

    // Node operations.
    std::string getDescription() const override;
    void setScaleX(float scaleX) override;
    float getScaleX() const override;
    void setScaleY(float scaleY) override;
    float getScaleY() const override;
    void setScale(float scale) override;
    using SpriteBatchNode::setScale;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    // Letters are quads, not children: a label takes no children from outside.
    void addChild(Node* child, int32_t zOrder, int32_t tag) override;
    void addChild(Node* child, int32_t zOrder, const std::string& name) override;
    using SpriteBatchNode::addChild;
    // The label's own children (pages, letter sprites, the system-font sprites) may be
    // taken away; what they showed is rebuilt at the next layout.
    using SpriteBatchNode::removeChild;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override {}
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    // Its colour goes to its text's sprites, not to every child.
    bool childrenFollowDisplayedColor() const override { return false; }
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return opacityModifyRGB_; }
    void setBlendFunc(const BlendFunc& blendFunc) override;
    Texture2D* getTexture() const override;

    // State the layout works on, readable for callers and tests.
    LabelFontKind getFontKind() const { return fontKind_; }
    LabelEffect getLabelEffect() const { return effect_; }
    FontAtlas* getFontAtlas() const { return fontAtlas_; }
    const std::vector<LetterRecord>& getLetters() const { return letters_; }
    int getVisibleLetterCount() const { return visibleLetterCount_; }
    int getStringNumLines() const;
    int getStringLength() const { return static_cast<int>(utf16Text_.size()); }
    const std::u16string& getUtf16Text() const { return utf16Text_; }
    const std::vector<int>& getHorizontalKernings() const { return horizontalKernings_; }
    float getCommonLineHeight() const { return commonLineHeight_; }
    float getFontScale() const { return fontScale_; }
    bool isShadowEnabled() const { return shadowEnabled_; }
    const Color4B& getEffectColor() const { return effectColor_; }
    // The system-font sprite and its shadow; null unless shown.
    // The picture of a system-font text, drawn here if the label has not been shown yet.
    Sprite* getSystemFontSprite() const {
        const_cast<Label*>(this)->realizeSystemFontSprite();
        return systemFontSprite_;
    }
    Sprite* getShadowSprite() const { return shadowSprite_; }
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return batchNodes_; }
    // Times the letters or the system-font texture were rebuilt: one per needed layout.
    uint32_t getContentUpdateCount() const { return contentUpdates_; }

protected:
    friend class LabelLayout;

    Label(FontAtlas* atlas = nullptr, TextHAlignment hAlignment = TextHAlignment::LEFT,
          TextVAlignment vAlignment = TextVAlignment::TOP, bool useDistanceField = false, bool useA8Shader = false);

    void updateColor() override;

    // A bitmap-font or char-map atlas from the cache, or (when there is none) the
    // default system font and false.
    bool useAtlas(FontAtlas* atlas, LabelFontKind kind);

    // Layout steps.
    void computeKernings();
    void storeLetter(const Vec2& position, const LetterDefinition& definition, int letterIndex);
    void storeHiddenLetter(int letterIndex);
    void writeLetterQuads();
    void countLines();
    void dropFontAtlas();
    void dropLetters();
    // A letter sprite leaves its page without touching the page's quads.
    void removeLetterSprite(Sprite* sprite);
    SpriteBatchNode* pageBatchNode(int page) const;

    // Drawing.
    // The new text drawn into the system-font sprite's texture; false (the sprite removed)
    // where it cannot be.
    bool redrawSystemFontSprite();
    void buildSystemFontSprite();
    void realizeSystemFontSprite();
    void drawSystemFontSprite(Renderer* renderer, const Mat4& transform, uint32_t flags);
    void onDraw();
    void drawShadow();

    std::string bmFontFilePath_;
    bool opacityModifyRGB_ = false;
    bool contentDirty_ = false;
    bool systemFontDirty_ = false;
    std::string systemFontName_ = kDefaultSystemFont;
    float systemFontSize_ = 12.0f;
    LabelFontKind fontKind_ = LabelFontKind::SYSTEM_FONT;
    std::vector<SpriteBatchNode*> batchNodes_;
    FontAtlas* fontAtlas_ = nullptr;
    std::vector<LetterRecord> letters_;
    TrueTypeConfig ttfConfig_;
    Sprite* systemFontSprite_ = nullptr;
    // A system-font text measured but not drawn yet (see updateContent).
    bool systemFontPending_ = false;
    FontDefinition fontDefinition_;
    bool compatibleMode_ = false;
    Sprite* reusedLetter_ = nullptr;
    Rect reusedRect_;
    int visibleLetterCount_ = 0;
    float commonLineHeight_ = 0.0f;
    std::vector<int> horizontalKernings_;
    unsigned int maxLineWidth_ = 0;
    Size dimensions_;
    unsigned int labelWidth_ = 0;
    unsigned int labelHeight_ = 0;
    TextHAlignment hAlignment_;
    TextVAlignment vAlignment_;
    int lineCount_ = -1;
    std::u16string utf16Text_;
    std::string text_;
    float fontScale_ = 1.0f;
    bool useDistanceField_;
    bool useA8Shader_;
    LabelEffect effect_ = LabelEffect::NORMAL;
    Color4B effectColor_{0, 0, 0, 0};
    Color4F effectColorF_{0, 0, 0, 1};
    int effectColorUniform_ = -1;
    int textColorUniform_ = -1;
    CustomCommand customCommand_;
    Mat4 drawTransform_;
    bool shadowDirty_ = false;
    bool shadowEnabled_ = false;
    Size shadowOffset_;
    Mat4 shadowTransform_;
    Color3B shadowColor_ = Color3B::BLACK;
    float shadowOpacity_ = 0.0f;
    Sprite* shadowSprite_ = nullptr;
    int outlineSize_ = 0;
    Color4B textColor_ = Color4B::WHITE;
    Color4F textColorF_ = Color4F::WHITE;
    bool blendFuncDirty_ = false;
    bool insideBounds_ = true;
    uint32_t contentUpdates_ = 0;
};

}  // namespace wren
