#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "wren/nodes/ProtectedNode.h"

namespace wren {

class Event;
class EventListenerTouchOneByOne;
class Touch;

namespace ui {

class LayoutParameter;

// The z order and tag widgets give the renderers they keep as protected children.
inline constexpr int32_t kRendererZ = -1;
inline constexpr int32_t kRendererTag = -1;

// What the layout managers ask of an element they place.
class LayoutParameterProtocol {
public:
    virtual ~LayoutParameterProtocol() = default;
    virtual LayoutParameter* getLayoutParameter() const = 0;
};

class Widget;

// Told when a widget it watches is destroyed: for objects that point at a widget without
// owning it (a layout's timelines outlive the screen they animate).
class WidgetWatcher {
public:
    virtual ~WidgetWatcher() = default;
    virtual void widgetGone(Widget* widget) = 0;
};

// Base of every user-interface element. Adds to a node: single-touch handling with a
// press state and a touch callback; sizes and positions that may be fractions of the
// parent; the layout parameters a layout places it by; focus bookkeeping; cloning.
//
// A widget draws nothing itself: subclasses make their renderers in initRenderer and
// keep them as protected children, out of the way of the ordinary children that
// layout files and screens fill with further widgets. Renderers are fitted to the
// content size lazily, in adaptRenderers, just before each draw.
class Widget : public ProtectedNode, public LayoutParameterProtocol {
public:
    enum class FocusDirection : int32_t { LEFT = 0, RIGHT = 1, UP = 2, DOWN = 3 };
    enum class PositionType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class SizeType : int32_t { ABSOLUTE = 0, PERCENT = 1 };
    enum class TouchEventType : int32_t { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
    // Where an image comes from: an image file, or a sprite-frame name.
    enum class TextureResType : int32_t { LOCAL = 0, PLIST = 1 };
    enum class BrightStyle : int32_t { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using FocusChangeCallback = std::function<void(Widget* losing, Widget* gaining)>;
    using NextFocusCallback = std::function<Widget*(FocusDirection)>;

    static Widget* create();

    ~Widget() override;

    // ---- state ----
    // A disabled widget claims no touch, nor does any widget inside it.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // False shows the disabled look.
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    // The press state; switches the look while bright.
    void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    BrightStyle getBrightStyle() const { return brightStyle_; }

    // Installs (or removes) the widget's own swallowing touch listener.
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // An empty function removes the callback.
    void addTouchEventListener(const ccWidgetTouchCallback& callback);

    void setActionTag(int32_t tag) { actionTag_ = tag; }
    int32_t getActionTag() const { return actionTag_; }

    // The first ordinary child that is a widget of exactly that name; one level only.
    virtual Widget* getChildWidgetByName(const std::string& name) const;

    virtual void setFlippedX(bool flippedX);
    virtual bool isFlippedX() const { return flippedX_; }
    virtual void setFlippedY(bool flippedY);
    virtual bool isFlippedY() const { return flippedY_; }

    // ---- size and position ----
    virtual void setSize(const Size& size) { setContentSize(size); }
    virtual void setSizePercent(const Vec2& percent);
    const Vec2& getSizePercent() const { return sizePercent_; }
    virtual Size getLayoutSize() { return contentSize_; }
    // Take effect at the next updateSizeAndPosition.
    void setSizeType(SizeType type) { sizeType_ = type; }
    SizeType getSizeType() const { return sizeType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }
    void setPositionPercent(const Vec2& percent);
    const Vec2& getPositionPercent() const { return positionPercent_; }
    // Applies the percent size and position against a parent of that size.
    void updateSizeAndPosition(const Size& parentSize);
    // After a renderer changed its natural size: the content size follows it when
    // ignore size is on, else stays the custom size.
    void updateContentSizeWithTextureSize(const Size& size);
    const Size& getCustomSize() const { return customSize_; }
    // With ignore size on, the content size is the renderer's natural size.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }

    // The world point of the anchor.
    Vec2 getWorldPosition() const;
    // Edges in the parent's space.
    float getLeftBoundary() const;
    float getBottomBoundary() const;
    float getRightBoundary() const;
    float getTopBoundary() const;

    // ---- tree ----
    Widget* getWidgetParent() const;
    // The nearest widget above `node`, passing over plain nodes.
    Widget* getAncestorWidget(Node* node) const;

    // ---- touches ----
    virtual bool hitTest(const Vec2& worldPoint);
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Every clipping layout above must contain the point too.
    bool isClippingParentContainsPoint(const Vec2& worldPoint);
    // A child reports its touches up the tree; scrolling containers watch them here.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
    const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
    const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

    // ---- layout parameters ----
    // Stored by its type, replacing one of the same type; that type becomes current.
    void setLayoutParameter(LayoutParameter* parameter);
    LayoutParameter* getLayoutParameter() const override;

    // ---- renderers ----
    virtual Node* getVirtualRenderer() { return this; }
    virtual Size getVirtualRendererSize() const { return contentSize_; }

    // ---- focus ----
    virtual Widget* findNextFocusedWidget(FocusDirection direction, Widget* current);
    bool isFocused() const { return focused_; }
    // Focusing a widget makes it the process's focused widget.
    void setFocused(bool focused);
    bool isFocusEnabled() const { return focusEnabled_; }
    void setFocusEnabled(bool enabled) { focusEnabled_ = enabled; }
    static Widget* getCurrentFocusedWidget();
    // Moves focus: both widgets' focus-change callbacks, then a focus event.
    void dispatchFocusEvent(Widget* losing, Widget* gaining);
    FocusChangeCallback onFocusChanged;
    NextFocusCallback onNextFocusedWidget;

    // ---- cloning ----
    // A copy of this widget and its widget children (not its plain node children).
    Widget* clone();

    // ---- watchers ----
    // Each watcher once, in no particular order; a watcher leaves before it is destroyed.
    void addWatcher(WidgetWatcher* watcher);
    void removeWatcher(WidgetWatcher* watcher);

    // ---- node ----
    std::string getDescription() const override;
    void setPosition(const Vec2& position) override;
    using ProtectedNode::setPosition;
    void setContentSize(const Size& size) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;
    using ProtectedNode::visit;
    bool init() override;

protected:
    Widget() = default;

    virtual void onSizeChanged();
    virtual void initRenderer() {}
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    virtual void releaseUpEvent();
    virtual void cancelUpEvent();
    virtual void updateFlippedX() {}
    virtual void updateFlippedY() {}
    virtual void adaptRenderers() {}
    virtual Widget* createCloneInstance();
    virtual void copySpecialProperties(Widget* model);
    virtual void copyClonedWidgetChildren(Widget* model);

    void pushDownEvent();
    void moveEvent();
    // The touch callback, with the widget kept alive through it.
    void sendTouchEvent(TouchEventType type);
    // Lets the widget parent (a scrolling view) watch this widget's touch.
    void reportTouchToParent(TouchEventType type, Touch* touch);
    void copyProperties(Widget* widget);
    void onFocusChange(Widget* losing, Widget* gaining);
    // The content size of the widget parent, else of the plain parent; zero at the top.
    Size parentSize() const;
    // For widgets whose images can be scale-9, which cannot take their size from a
    // stretched image: while `scale9` is on a request to ignore the size is dropped;
    // any other is carried out and remembered in `remembered`.
    void ignoreSizeUnlessScale9(bool ignore, bool scale9, bool& remembered);
    // On switching scale-9: on, ignore size goes off and the setting before is
    // remembered; off, the remembered setting comes back.
    void switchIgnoreSizeForScale9(bool scale9, bool& remembered);

    bool enabled_ = true;
    bool bright_ = true;
    bool touchEnabled_ = false;
    bool highlighted_ = false;
    bool ignoreSize_ = false;
    BrightStyle brightStyle_ = BrightStyle::NONE;
    SizeType sizeType_ = SizeType::ABSOLUTE;
    PositionType positionType_ = PositionType::ABSOLUTE;
    int32_t actionTag_ = 0;
    Size customSize_;
    Vec2 sizePercent_;
    Vec2 positionPercent_;
    bool hitted_ = false;
    EventListenerTouchOneByOne* touchListener_ = nullptr;
    Vec2 touchBeganPosition_;
    Vec2 touchMovePosition_;
    Vec2 touchEndPosition_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    std::map<int32_t, LayoutParameter*> layoutParameters_;
    int32_t layoutParameterType_ = 0;
    bool focused_ = false;
    bool focusEnabled_ = true;
    ccWidgetTouchCallback touchEventCallback_;
    std::vector<WidgetWatcher*> watchers_;

    static Widget* focusedWidget_;
};

}  // namespace ui
}  // namespace wren
