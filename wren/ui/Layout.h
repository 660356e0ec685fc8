#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "wren/renderer/CustomCommand.h"
#include "wren/renderer/GroupCommand.h"
#include "wren/ui/Widget.h"

namespace wren {

class DrawNode;
class LayerColor;
class LayerGradient;

namespace extension {
class Scale9Sprite;
}

namespace ui {

class LayoutManager;

// What a layout manager sees of the container it arranges.
class LayoutProtocol {
public:
    virtual ~LayoutProtocol() = default;
    virtual LayoutManager* createLayoutManager() = 0;
    virtual Size getLayoutContentSize() const = 0;
    virtual const Vector<Node*>& getLayoutElements() const = 0;
    virtual void doLayout() = 0;
};

// The container widget: an optional solid, gradient or image background, optional
// clipping of its children to its rectangle (by stencil or by scissor, nesting
// inside other clipping layouts), arrangement of its children in a column, a row or
// relative to each other, and focus navigation among them.
//
// Arrangement is lazy: changes mark the layout dirty and the children are placed
// just before the next draw.
class Layout : public Widget, public LayoutProtocol {
public:
    enum class Type : int32_t { ABSOLUTE = 0, VERTICAL = 1, HORIZONTAL = 2, RELATIVE = 3 };
    enum class ClippingType : int32_t { STENCIL = 0, SCISSOR = 1 };
    enum class BackGroundColorType : int32_t { NONE = 0, SOLID = 1, GRADIENT = 2 };

    static Layout* create();
    // For the class registry of the layout reader.
    static Ref* createInstance();

    ~Layout() override;

    // ---- background ----
    void setBackGroundColorType(BackGroundColorType type);
    BackGroundColorType getBackGroundColorType() const { return colorType_; }
    void setBackGroundColor(const Color3B& color);
    void setBackGroundColor(const Color3B& startColor, const Color3B& endColor);
    const Color3B& getBackGroundColor() const { return color_; }
    const Color3B& getBackGroundStartColor() const { return startColor_; }
    const Color3B& getBackGroundEndColor() const { return endColor_; }
    void setBackGroundColorOpacity(uint8_t opacity);
    uint8_t getBackGroundColorOpacity() const { return colorOpacity_; }
    void setBackGroundColorVector(const Vec2& vector);
    const Vec2& getBackGroundColorVector() const { return alongVector_; }
    void setBackGroundImage(const std::string& fileName, TextureResType texType = TextureResType::LOCAL);
    void setBackGroundImageScale9Enabled(bool enabled);
    bool isBackGroundImageScale9Enabled() const { return backGroundScale9Enabled_; }
    void setBackGroundImageCapInsets(const Rect& capInsets);
    const Rect& getBackGroundImageCapInsets() const { return backGroundImageCapInsets_; }
    void setBackGroundImageColor(const Color3B& color);
    void setBackGroundImageOpacity(uint8_t opacity);
    const Size& getBackGroundImageTextureSize() const { return backGroundImageTextureSize_; }
    // The image renderer (a sprite or a scale-9 sprite); null before the first image.
    Node* getBackGroundImageRenderer() const { return backGroundImage_; }
    LayerColor* getColorRenderer() const { return colorRender_; }
    LayerGradient* getGradientRenderer() const { return gradientRender_; }

    // ---- clipping ----
    virtual void setClippingEnabled(bool enabled);
    virtual bool isClippingEnabled() const { return clippingEnabled_; }
    void setClippingType(ClippingType type);
    ClippingType getClippingType() const { return clippingType_; }
    // The scissor rectangle in world coordinates, cut to the clipping layouts above.
    const Rect& getClippingRect();

    // ---- arrangement ----
    virtual void setLayoutType(Type type);
    virtual Type getLayoutType() const { return layoutType_; }
    void doLayout() override;
    LayoutManager* createLayoutManager() override;
    Size getLayoutContentSize() const override { return contentSize_; }
    const Vector<Node*>& getLayoutElements() const override { return children_; }

    // ---- focus ----
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;
    // The two choices of the child that takes focus passed into this layout.
    int findNearestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    int findFarthestChildWidgetIndex(FocusDirection direction, Widget* baseWidget);
    // Focus wraps around among the children.
    void setLoopFocus(bool loop) { loopFocus_ = loop; }
    bool isLoopFocus() const { return loopFocus_; }
    // Focus entering this layout goes on to one of its children.
    void setPassFocusToChild(bool pass) { passFocusToChild_ = pass; }
    bool isPassFocusToChild() const { return passFocusToChild_; }
    std::function<int(FocusDirection, Widget*)> onPassFocusToChild;

    // ---- node ----
    std::string getDescription() const override;
    void addChild(Node* child) override;
    void addChild(Node* child, int32_t localZOrder) override;
    void addChild(Node* child, int32_t localZOrder, int32_t tag) override;
    void addChild(Node* child, int32_t localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using Widget::visit;
    bool init() override;

    // The stencil layer of the stencil-clipping layout being drawn; -1 outside any.
    static int getCurrentStencilLayer();

protected:
    Layout() = default;

    void onSizeChanged() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    // Gives a widget child the kind of layout parameter the layout type places it by.
    void supplyTheLayoutParameterLackToChild(Widget* child);
    void addBackGroundImage();
    void removeBackGroundImage();
    // The background image renderer when it is a scale-9 sprite, else null.
    extension::Scale9Sprite* backGroundScale9() const;
    void setStencilClippingSize();
    void stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags);
    void onBeforeVisitStencil();
    void onAfterDrawStencil();
    void onAfterVisitStencil();
    void onBeforeVisitScissor();
    void onAfterVisitScissor();
    Layout* findClippingParent() const;

    // Focus helpers.
    Size getLayoutAccumulatedSize() const;
    Vec2 getWorldCenterPoint(Widget* widget) const;
    float calculateNearestDistance(Widget* baseWidget);
    float calculateFarthestDistance(Widget* baseWidget);
    void findProperSearchingFunctor(FocusDirection direction, Widget* baseWidget);
    Widget* findFirstNonLayoutWidget();
    int findFirstFocusEnabledWidgetIndex();
    Widget* findFocusEnabledChildWidgetByIndex(ssize_t index);
    Widget* passFocusToChild(FocusDirection direction, Widget* current);
    Widget* getChildWidgetByIndex(ssize_t index) const;
    bool isLastWidgetInContainer(Widget* widget, FocusDirection direction) const;
    bool isWidgetAncestorSupportLoopFocus(Widget* widget, FocusDirection direction) const;
    Widget* getNextFocusedWidget(FocusDirection direction, Widget* current);
    Widget* getPreviousFocusedWidget(FocusDirection direction, Widget* current);
    Widget* handOverFocus(FocusDirection direction, Widget* current, Widget* target);
    Widget* leaveAtTheEnd(FocusDirection direction, Widget* current);
    bool checkFocusEnabledChild() const;

    bool clippingEnabled_ = false;
    bool backGroundScale9Enabled_ = false;
    Node* backGroundImage_ = nullptr;
    std::string backGroundImageFileName_;
    Rect backGroundImageCapInsets_;
    BackGroundColorType colorType_ = BackGroundColorType::NONE;
    TextureResType bgImageTexType_ = TextureResType::LOCAL;
    LayerColor* colorRender_ = nullptr;
    LayerGradient* gradientRender_ = nullptr;
    Color3B color_ = Color3B::WHITE;
    Color3B startColor_ = Color3B::WHITE;
    Color3B endColor_ = Color3B::WHITE;
    Vec2 alongVector_{0.0f, -1.0f};
    uint8_t colorOpacity_ = 255;
    Size backGroundImageTextureSize_;
    Type layoutType_ = Type::ABSOLUTE;
    ClippingType clippingType_ = ClippingType::STENCIL;
    DrawNode* clippingStencil_ = nullptr;
    Rect clippingRect_;
    Layout* clippingParent_ = nullptr;
    bool doLayoutDirty_ = true;
    bool clippingRectDirty_ = true;
    // What the cached scissor rectangle was computed from.
    Mat4 clippingWorldTransform_;
    Rect clippingParentRect_;

    // The GL state the stencil drawing replaces, put back after the children.
    // (GL enumerations and masks as the GL state queries return them.)
    bool currentStencilEnabled_ = false;
    uint32_t currentStencilWriteMask_ = ~0u;
    int32_t currentStencilFunc_ = 0x0207;  // ALWAYS
    int32_t currentStencilRef_ = 0;
    uint32_t currentStencilValueMask_ = ~0u;
    int32_t currentStencilFail_ = 0x1E00;  // KEEP
    int32_t currentStencilPassDepthFail_ = 0x1E00;
    int32_t currentStencilPassDepthPass_ = 0x1E00;
    bool currentDepthWriteMask_ = true;
    // This layout's stencil bit and every outer layout's.
    uint32_t mask_layer_le_ = 0;
    // The scissor state an enclosing clipping layout set, put back after the children.
    bool scissorOldState_ = false;
    Rect clippingOldRect_;

    Color3B backGroundImageColor_ = Color3B::WHITE;
    uint8_t backGroundImageOpacity_ = 255;

    GroupCommand groupCommand_;
    CustomCommand beforeVisitCmdStencil_;
    CustomCommand afterDrawStencilCmd_;
    CustomCommand afterVisitCmdStencil_;
    CustomCommand beforeVisitCmdScissor_;
    CustomCommand afterVisitCmdScissor_;

    bool loopFocus_ = false;
    bool passFocusToChild_ = true;
    bool isFocusPassing_ = false;

    static int stencilLayer_;
};

}  // namespace ui
}  // namespace wren
