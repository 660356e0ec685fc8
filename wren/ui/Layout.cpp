/*
 * Implements a container widget that arranges its children, clips them and draws a colour,
 * gradient or image behind them. Changes to children, type or size only set dirty flags; visit
 * then fits the renderers, runs the layout manager and draws, so several changes cost one
 * arrangement. Clipping uses either the stencil buffer or the scissor box, and both queue
 * callbacks around the children that save and restore GL state when the renderer runs them.
 * Stencil layouts share a static depth counter that gives each nesting level its own bit, while
 * scissor rectangles are intersected with the nearest clipping ancestor. Background settings are
 * stored even without a renderer and applied when one is built.
 */
#include "wren/ui/Layout.h"

#include <GLES2/gl2.h>

#include "wren/base/Director.h"
#include "wren/extension/Scale9Sprite.h"
#include "wren/nodes/DrawNode.h"
#include "wren/nodes/DrawPrimitives.h"
#include "wren/nodes/Layer.h"
#include "wren/nodes/Sprite.h"
#include "wren/platform/GLView.h"
#include "wren/renderer/Renderer.h"
#include "wren/ui/LayoutManager.h"
#include "wren/ui/LayoutParameter.h"
#include "wren/ui/WidgetImage.h"

namespace wren::ui {

// Nesting depth of the stencil layouts being drawn, shared by all of them. It is -1 when none is
// active, so the outermost one uses layer 0.
int Layout::stencilLayer_ = -1;

namespace {

// Background layers sit below the background image (-1) and every child.
constexpr int32_t kBackGroundColorZ = -2;
// Both values are negative because children normally use z-orders from 0 upwards, and the image
// has to cover the colour.
constexpr int32_t kBackGroundImageZ = -1;

}  // namespace

Layout* Layout::create() {
    auto* layout = new Layout();
    // On failure nothing else holds the object yet, so it is deleted here; on success the
    // autorelease pool takes over the creation reference, and a caller that keeps the layout must
    // retain it or add it to a parent.
    if (!layout->init()) {
        delete layout;
        return nullptr;
    }
    layout->autorelease();
    return layout;
}

Ref* Layout::createInstance() { return create(); }

// Balances the retain in setClippingEnabled for a layout destroyed while stencil clipping is still
// on.
Layout::~Layout() { safeRelease(clippingStencil_); }

bool Layout::init() {
    if (!Widget::init()) return false;
    // A layout has no image of its own to take a size from, so its size is whatever the caller
    // sets, starting from zero.
    ignoreContentAdaptWithSize(false);
    setContentSize(Size::ZERO);
    setAnchorPoint(Vec2::ZERO);
    // The default choice of which child receives focus. It captures this, so the function must not
    // be called after the layout is gone; callers may assign another one.
    onPassFocusToChild = [this](FocusDirection direction, Widget* base) {
        return findNearestChildWidgetIndex(direction, base);
    };
    return true;
}

std::string Layout::getDescription() const { return "Layout"; }

int Layout::getCurrentStencilLayer() { return stencilLayer_; }

// ---- children -----------------------------------------------------------------

void Layout::supplyTheLayoutParameterLackToChild(Widget* child) {
    // Callers pass the result of a dynamic_cast, which is null for a child that is not a widget;
    // such nodes take no layout parameter.
    if (!child) return;
    switch (layoutType_) {
        case Type::VERTICAL:
        case Type::HORIZONTAL:
            // The cast yields null both for a missing parameter and for one of the wrong kind, so
            // either is replaced by a default. A fitting parameter set by the caller is kept, but
            // switching from a linear to a relative type and back loses the old linear settings.
            if (!dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter())) {
                child->setLayoutParameter(LinearLayoutParameter::create());
            }
            break;
        case Type::RELATIVE:
            if (!dynamic_cast<RelativeLayoutParameter*>(child->getLayoutParameter())) {
                child->setLayoutParameter(RelativeLayoutParameter::create());
            }
            break;
        default:
            break;
    }
}

// The child must not be null: its own z-order and name are read before anything else happens.
void Layout::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }

void Layout::addChild(Node* child, int32_t localZOrder) { addChild(child, localZOrder, child->getName()); }

void Layout::addChild(Node* child, int32_t localZOrder, int32_t tag) {
    // The parameter is supplied before the child is attached, so the layout manager finds one of
    // the right kind on the next pass. Positions change only then, not during this call.
    supplyTheLayoutParameterLackToChild(dynamic_cast<Widget*>(child));
    Widget::addChild(child, localZOrder, tag);
    doLayoutDirty_ = true;
}

void Layout::addChild(Node* child, int32_t localZOrder, const std::string& name) {
    supplyTheLayoutParameterLackToChild(dynamic_cast<Widget*>(child));
    Widget::addChild(child, localZOrder, name);
    doLayoutDirty_ = true;
}

void Layout::removeChild(Node* child, bool cleanup) {
    Widget::removeChild(child, cleanup);
    doLayoutDirty_ = true;
}

void Layout::removeAllChildren() {
    Widget::removeAllChildren();
    doLayoutDirty_ = true;
}

void Layout::removeAllChildrenWithCleanup(bool cleanup) {
    Widget::removeAllChildrenWithCleanup(cleanup);
    doLayoutDirty_ = true;
}

// ---- arrangement --------------------------------------------------------------

void Layout::setLayoutType(Type type) {
    layoutType_ = type;
    // Existing children were given parameters for the previous type, so each is checked again
    // against the new one.
    for (Node* child : children_) supplyTheLayoutParameterLackToChild(dynamic_cast<Widget*>(child));
    doLayoutDirty_ = true;
}

LayoutManager* Layout::createLayoutManager() {
    switch (layoutType_) {
        case Type::VERTICAL: return LinearVerticalLayoutManager::create();
        case Type::HORIZONTAL: return LinearHorizontalLayoutManager::create();
        case Type::RELATIVE: return RelativeLayoutManager::create();
        // No manager means the children stay where they were placed by hand.
        default: return nullptr;
    }
}

void Layout::doLayout() {
    if (!doLayoutDirty_) return;
    // Sorting comes first so that the manager walks the children in their current order.
    sortAllChildren();
    if (LayoutManager* manager = createLayoutManager()) manager->doLayout(this);
    // Cleared after the manager has run, so changes it makes that mark this layout dirty again do
    // not cause another pass on the next frame.
    doLayoutDirty_ = false;
}

// ---- lifecycle ----------------------------------------------------------------

void Layout::onEnter() {
    Widget::onEnter();
    // The stencil node is not a child, so the base class does not reach it; enter and exit have to
    // be forwarded by hand.
    if (clippingStencil_) clippingStencil_->onEnter();
    // The layout may have been attached to a different parent since it last ran, so both results
    // are worked out afresh.
    doLayoutDirty_ = true;
    clippingRectDirty_ = true;
}

void Layout::onExit() {
    Widget::onExit();
    if (clippingStencil_) clippingStencil_->onExit();
}

void Layout::onSizeChanged() {
    Widget::onSizeChanged();
    // The stencil polygon is built from the content size, so it has to be redrawn or the children
    // would be clipped to the old box.
    setStencilClippingSize();
    doLayoutDirty_ = true;
    clippingRectDirty_ = true;
    if (backGroundImage_) {
        backGroundImage_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
        // Only a scale-9 background stretches with the layout; a plain sprite keeps its own size
        // and is just centred again.
        if (extension::Scale9Sprite* scale9 = backGroundScale9()) scale9->setPreferredSize(contentSize_);
    }
    if (colorRender_) colorRender_->setContentSize(contentSize_);
    if (gradientRender_) gradientRender_->setContentSize(contentSize_);
}

// ---- drawing ------------------------------------------------------------------

void Layout::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    if (!visible_) return;
    // Both steps come before any drawing, so the children are drawn at their new positions in this
    // same frame.
    adaptRenderers();
    doLayout();
    if (clippingEnabled_) {
        switch (clippingType_) {
            case ClippingType::STENCIL: stencilClippingVisit(renderer, parentTransform, parentFlags); return;
            case ClippingType::SCISSOR: scissorClippingVisit(renderer, parentTransform, parentFlags); return;
            default: break;
        }
    }
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
}

void Layout::stencilClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // Without a stencil node there is no shape to clip to, so the children are drawn unclipped.
    if (!clippingStencil_) {
        ProtectedNode::visit(renderer, parentTransform, parentFlags);
        return;
    }
    const uint32_t flags = processParentFlags(parentTransform, parentFlags);
    Director* director = Director::getInstance();
    // The matrix pushed here is popped at the end, as pushGroup is matched by popGroup; an early
    // return between them would leave the stacks unbalanced for every later node.
    director->pushMatrix(MatrixStackType::MODELVIEW, modelViewTransform_);

    // One group, so the stencil, the children and the restore draw in this order.
    groupCommand_.init(globalZOrder_);
    // The commands are members rather than locals because the renderer receives their addresses
    // and runs them after this method has returned. Their callbacks capture this, so the layout
    // has to stay alive until the frame is rendered.
    renderer->addCommand(&groupCommand_);
    renderer->pushGroup(groupCommand_.getRenderQueueID());

    beforeVisitCmdStencil_.init(globalZOrder_);
    beforeVisitCmdStencil_.func = [this] { onBeforeVisitStencil(); };
    renderer->addCommand(&beforeVisitCmdStencil_);
    clippingStencil_->visit(renderer, modelViewTransform_, flags);
    afterDrawStencilCmd_.init(globalZOrder_);
    afterDrawStencilCmd_.func = [this] { onAfterDrawStencil(); };
    renderer->addCommand(&afterDrawStencilCmd_);

    drawChildrenAndSelf(renderer, flags);

    afterVisitCmdStencil_.init(globalZOrder_);
    afterVisitCmdStencil_.func = [this] { onAfterVisitStencil(); };
    renderer->addCommand(&afterVisitCmdStencil_);

    renderer->popGroup();
    orderOfArrival_ = 0;
    director->popMatrix(MatrixStackType::MODELVIEW);
}

void Layout::onBeforeVisitStencil() {
    // Raised when the command executes, not during visit, so the counter reflects the nesting of
    // the drawing itself. onAfterVisitStencil lowers it again.
    ++stencilLayer_;
    const uint32_t maskLayer = 1u << (static_cast<uint32_t>(stencilLayer_) % 32u);
    // This layer's bit together with every lower bit. On layer 2 the mask is 4 and this becomes 4
    // | 3 = 7. The modulo keeps the shift below 32, so layer 32 would reuse bit 0.
    mask_layer_le_ = maskLayer | (maskLayer - 1u);

    GLint value = 0;
    // The state is kept in members of this layout, so nested layouts each hold what they found and
    // unwind in reverse order.
    currentStencilEnabled_ = glIsEnabled(GL_STENCIL_TEST) != GL_FALSE;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    currentStencilWriteMask_ = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &currentStencilFunc_);
    glGetIntegerv(GL_STENCIL_REF, &currentStencilRef_);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    currentStencilValueMask_ = static_cast<uint32_t>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &currentStencilFail_);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &currentStencilPassDepthFail_);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &currentStencilPassDepthPass_);

    glEnable(GL_STENCIL_TEST);
    // Writes are limited to this layer's bit, which keeps the bits of the enclosing layers intact
    // through the clear and the draw below.
    glStencilMask(maskLayer);
    GLboolean depthWrites = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    currentDepthWriteMask_ = depthWrites != GL_FALSE;
    // Drawing the mask must leave the depth buffer alone; onAfterDrawStencil puts the saved
    // setting back before the children are drawn.
    glDepthMask(GL_FALSE);

    // Clear this layer's bit everywhere: every fragment of a full-screen rectangle
    // fails the test and zeroes it.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    glStencilOp(GL_ZERO, GL_KEEP, GL_KEEP);
    Director* director = Director::getInstance();
    director->pushMatrix(MatrixStackType::PROJECTION);
    // With both matrices at identity, the corners -1 and 1 are clip-space limits, so the rectangle
    // covers the whole viewport whatever its size or camera.
    director->loadIdentityMatrix(MatrixStackType::PROJECTION);
    director->pushMatrix(MatrixStackType::MODELVIEW);
    director->loadIdentityMatrix(MatrixStackType::MODELVIEW);
    DrawPrimitives::drawSolidRect(Vec2(-1, -1), Vec2(1, 1), Color4F(1, 1, 1, 1));
    director->popMatrix(MatrixStackType::MODELVIEW);
    director->popMatrix(MatrixStackType::PROJECTION);

    // The stencil node's fragments then set the bit, again without touching colour.
    glStencilFunc(GL_NEVER, static_cast<GLint>(maskLayer), maskLayer);
    // Since GL_NEVER makes every fragment fail, the fail operation does the work: it writes the
    // reference value, of which the write mask lets through just this layer's bit.
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
}

void Layout::onAfterDrawStencil() {
    glDepthMask(currentDepthWriteMask_ ? GL_TRUE : GL_FALSE);
    // Only where this layer's bit and every outer layer's bit are set: nested
    // stencil layouts clip to the intersection.
    glStencilFunc(GL_EQUAL, static_cast<GLint>(mask_layer_le_), mask_layer_le_);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void Layout::onAfterVisitStencil() {
    // For a nested layout this brings back the outer layout's equality test, so siblings drawn
    // afterwards are clipped by the outer shape again. The bit left in the buffer does no harm, as
    // the next layout on this layer clears it first.
    glStencilFunc(static_cast<GLenum>(currentStencilFunc_), currentStencilRef_, currentStencilValueMask_);
    glStencilOp(static_cast<GLenum>(currentStencilFail_), static_cast<GLenum>(currentStencilPassDepthFail_),
                static_cast<GLenum>(currentStencilPassDepthPass_));
    glStencilMask(currentStencilWriteMask_);
    if (!currentStencilEnabled_) glDisable(GL_STENCIL_TEST);
    // Must run once for each increment, or later layouts would pick the wrong bit.
    --stencilLayer_;
}

void Layout::scissorClippingVisit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    // The two callbacks bracket the children in the queue. The rectangle is computed inside the
    // first one, so it uses the transforms as they stand at render time.
    beforeVisitCmdScissor_.init(globalZOrder_);
    beforeVisitCmdScissor_.func = [this] { onBeforeVisitScissor(); };
    renderer->addCommand(&beforeVisitCmdScissor_);
    ProtectedNode::visit(renderer, parentTransform, parentFlags);
    afterVisitCmdScissor_.init(globalZOrder_);
    afterVisitCmdScissor_.func = [this] { onAfterVisitScissor(); };
    renderer->addCommand(&afterVisitCmdScissor_);
}

void Layout::onBeforeVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return;
    const Rect clip = getClippingRect();
    scissorOldState_ = view->isScissorEnabled();
    // The old box is saved only if scissoring was on; otherwise the stored rectangle is stale, and
    // onAfterVisitScissor does not read it.
    if (scissorOldState_) clippingOldRect_ = view->getScissorRect();
    // The test is switched on here and the box set through the view, which takes it in points.
    glEnable(GL_SCISSOR_TEST);
    view->setScissorInPoints(clip.origin.x, clip.origin.y, clip.size.width, clip.size.height);
}

void Layout::onAfterVisitScissor() {
    GLView* view = Director::getInstance()->getOpenGLView();
    // An enclosing clipping layout still has children to draw: give it its box back.
    if (view && scissorOldState_) {
        view->setScissorInPoints(clippingOldRect_.origin.x, clippingOldRect_.origin.y, clippingOldRect_.size.width,
                                 clippingOldRect_.size.height);
        return;
    }
    glDisable(GL_SCISSOR_TEST);
}

// ---- clipping -----------------------------------------------------------------

void Layout::setClippingEnabled(bool enabled) {
    if (enabled == clippingEnabled_) return;
    clippingEnabled_ = enabled;
    // Scissor clipping needs no node, so the flag alone is enough for it.
    if (clippingType_ != ClippingType::STENCIL) return;
    if (enabled) {
        clippingStencil_ = DrawNode::create();
        // The stencil has no parent to hold a reference, so the layout keeps its own until
        // clipping is switched off or the layout is destroyed.
        clippingStencil_->retain();
        // A layout already on stage will not get another onEnter, so the new node is entered here.
        if (running_) clippingStencil_->onEnter();
        setStencilClippingSize();
    } else {
        if (running_ && clippingStencil_) clippingStencil_->onExit();
        safeRelease(clippingStencil_);
    }
}

void Layout::setClippingType(ClippingType type) {
    if (type == clippingType_) return;
    const bool enabled = clippingEnabled_;
    // Clipping goes off under the old type and on again under the new one, so the stencil is
    // handled by the type that owns it. From an enabled STENCIL to SCISSOR, the first call
    // releases the node and the last only sets the flag.
    setClippingEnabled(false);
    clippingType_ = type;
    setClippingEnabled(enabled);
}

void Layout::setStencilClippingSize() {
    if (!clippingEnabled_ || !clippingStencil_) return;
    const Vec2 rect[] = {Vec2(0, 0), Vec2(contentSize_.width, 0), Vec2(contentSize_.width, contentSize_.height),
                         Vec2(0, contentSize_.height)};
    // The colour is never seen: the polygon is drawn while every fragment fails the stencil test,
    // so only its shape counts.
    const Color4F green(0, 1, 0, 1);
    clippingStencil_->clear();
    clippingStencil_->drawPolygon(rect, 4, green, 0, green);
}

// Plain nodes between two layouts do not end the search: the outer clip still applies.
Layout* Layout::findClippingParent() const {
    for (Node* node = parent_; node; node = node->getParent()) {
        auto* layout = dynamic_cast<Layout*>(node);
        // The clipping type is not checked, so an ancestor that clips by stencil also bounds the
        // scissor rectangle of this layout.
        if (layout && layout->isClippingEnabled()) return layout;
    }
    return nullptr;
}

const Rect& Layout::getClippingRect() {
    // Recomputed also when this layout or anything above it moved, or the enclosing
    // clip changed: panels in scrolled content clip where they are now.
    const Mat4 world = getNodeToWorldTransform();
    Layout* parent = findClippingParent();
    // The recursion climbs through all clipping ancestors, and each result is already cut by those
    // above it, so intersecting with the nearest one is enough.
    const Rect parentRect = parent ? parent->getClippingRect() : Rect::ZERO;
    if (!clippingRectDirty_ && world == clippingWorldTransform_ && parent == clippingParent_ &&
        parentRect == clippingParentRect_) {
        return clippingRect_;
    }
    clippingWorldTransform_ = world;
    clippingParent_ = parent;
    clippingParentRect_ = parentRect;

    // The box's lower left corner in the world, sized by the scale entries alone.
    Vec3 corner(0, 0, 0);
    world.transformPoint(&corner);
    const Vec2 worldPos(corner.x, corner.y);
    const AffineTransform t = getNodeToWorldAffineTransform();
    const float scissorWidth = contentSize_.width * t.a;
    const float scissorHeight = contentSize_.height * t.d;

    if (!parent) {
        clippingRect_ = Rect(worldPos.x, worldPos.y, scissorWidth, scissorHeight);
    } else {
        const Rect& p = parentRect;
        float x = worldPos.x;
        float y = worldPos.y;
        float w = scissorWidth;
        float h = scissorHeight;
        // Each edge that sticks out of the parent trims the box. With a parent spanning x 100 to
        // 300 and a box from 50 to 350, the left offset of -50 moves x to 100 and the width from
        // 300 to 250; the right offset of 50 then leaves 200.
        const float leftOffset = worldPos.x - p.origin.x;
        if (leftOffset < 0.0f) {
            x = p.origin.x;
            w += leftOffset;
        }
        const float rightOffset = (worldPos.x + scissorWidth) - (p.origin.x + p.size.width);
        if (rightOffset > 0.0f) w -= rightOffset;
        const float topOffset = (worldPos.y + scissorHeight) - (p.origin.y + p.size.height);
        if (topOffset > 0.0f) h -= topOffset;
        const float bottomOffset = worldPos.y - p.origin.y;
        if (bottomOffset < 0.0f) {
            y = p.origin.y;
            h += bottomOffset;
        }
        // A box wholly outside its parent ends with a negative size, which becomes zero so that
        // nothing is drawn. A box from 400 to 450 beside that parent would get 50 - 150 = -100.
        clippingRect_ = Rect(x, y, w < 0.0f ? 0.0f : w, h < 0.0f ? 0.0f : h);
    }
    clippingRectDirty_ = false;
    return clippingRect_;
}

// ---- background ---------------------------------------------------------------

void Layout::setBackGroundColorType(BackGroundColorType type) {
    if (type == colorType_) return;
    // The first switch tears down the renderer of the old type and the second builds that of the
    // new one, so a solid layer and a gradient do not exist together. The pointers are nulled
    // because the setters use them to tell whether there is a renderer to update.
    switch (colorType_) {
        case BackGroundColorType::NONE:
            if (colorRender_) removeProtectedChild(colorRender_, true);
            if (gradientRender_) removeProtectedChild(gradientRender_, true);
            colorRender_ = nullptr;
            gradientRender_ = nullptr;
            break;
        case BackGroundColorType::SOLID:
            if (colorRender_) removeProtectedChild(colorRender_, true);
            colorRender_ = nullptr;
            break;
        case BackGroundColorType::GRADIENT:
            if (gradientRender_) removeProtectedChild(gradientRender_, true);
            gradientRender_ = nullptr;
            break;
    }
    colorType_ = type;
    switch (colorType_) {
        case BackGroundColorType::SOLID:
            colorRender_ = LayerColor::create();
            // The new layer starts with its own defaults, so the stored size, opacity and colour
            // are applied before it is added.
            colorRender_->setContentSize(contentSize_);
            colorRender_->setOpacity(colorOpacity_);
            colorRender_->setColor(color_);
            addProtectedChild(colorRender_, kBackGroundColorZ, kRendererTag);
            break;
        case BackGroundColorType::GRADIENT:
            gradientRender_ = LayerGradient::create();
            gradientRender_->setContentSize(contentSize_);
            gradientRender_->setOpacity(colorOpacity_);
            gradientRender_->setStartColor(startColor_);
            gradientRender_->setEndColor(endColor_);
            gradientRender_->setVector(alongVector_);
            addProtectedChild(gradientRender_, kBackGroundColorZ, kRendererTag);
            break;
        default:
            break;
    }
}

void Layout::setBackGroundColor(const Color3B& color) {
    // Stored even when no solid layer exists, so the colour can be chosen before the type.
    color_ = color;
    if (colorRender_) colorRender_->setColor(color);
}

void Layout::setBackGroundColor(const Color3B& startColor, const Color3B& endColor) {
    startColor_ = startColor;
    endColor_ = endColor;
    if (gradientRender_) {
        gradientRender_->setStartColor(startColor);
        gradientRender_->setEndColor(endColor);
    }
}

void Layout::setBackGroundColorOpacity(uint8_t opacity) {
    colorOpacity_ = opacity;
    // One opacity serves both types; the stored value is picked up when the type changes.
    switch (colorType_) {
        case BackGroundColorType::SOLID:
            if (colorRender_) colorRender_->setOpacity(opacity);
            break;
        case BackGroundColorType::GRADIENT:
            if (gradientRender_) gradientRender_->setOpacity(opacity);
            break;
        default:
            break;
    }
}

void Layout::setBackGroundColorVector(const Vec2& vector) {
    alongVector_ = vector;
    if (gradientRender_) gradientRender_->setVector(vector);
}

void Layout::addBackGroundImage() {
    backGroundImage_ = createImageRenderer(backGroundScale9Enabled_);
    // The cast helper reads backGroundImage_, so it can be asked only after the new node has been
    // assigned.
    if (extension::Scale9Sprite* scale9 = backGroundScale9()) scale9->setPreferredSize(contentSize_);
    addProtectedChild(backGroundImage_, kBackGroundImageZ, kRendererTag);
    backGroundImage_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
}

extension::Scale9Sprite* Layout::backGroundScale9() const {
    // The cast is unchecked and relies on the flag matching the node. A null node gives null too,
    // so callers need just one test.
    return backGroundScale9Enabled_ ? static_cast<extension::Scale9Sprite*>(backGroundImage_) : nullptr;
}

void Layout::removeBackGroundImage() {
    if (!backGroundImage_) return;
    removeProtectedChild(backGroundImage_, true);
    // The stored file name and type are kept, which lets setBackGroundImageScale9Enabled reload
    // the same image.
    backGroundImage_ = nullptr;
}

void Layout::setBackGroundImage(const std::string& fileName, TextureResType texType) {
    // An empty name leaves the present image in place; it does not remove it.
    if (fileName.empty()) return;
    if (!backGroundImage_) addBackGroundImage();
    backGroundImageFileName_ = fileName;
    bgImageTexType_ = texType;
    loadWidgetImage(backGroundImage_, fileName, texType, FrameSource::CACHE);
    // Set again after the load, so that the new image fills the layout rather than staying at its
    // own size.
    if (extension::Scale9Sprite* scale9 = backGroundScale9()) scale9->setPreferredSize(contentSize_);
    backGroundImageTextureSize_ = backGroundImage_->getContentSize();
    backGroundImage_->setPosition(Vec2(contentSize_.width * 0.5f, contentSize_.height * 0.5f));
    // The renderer may have just been created, so the stored tint and opacity are applied on every
    // load.
    backGroundImage_->setColor(backGroundImageColor_);
    backGroundImage_->setOpacity(backGroundImageOpacity_);
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
    if (enabled == backGroundScale9Enabled_) return;
    // The old node goes before the flag changes, as afterwards backGroundScale9 would cast it to
    // the wrong type.
    removeBackGroundImage();
    backGroundScale9Enabled_ = enabled;
    addBackGroundImage();
    // With no name stored yet this returns at once, and the new renderer stays without an image.
    setBackGroundImage(backGroundImageFileName_, bgImageTexType_);
    setBackGroundImageCapInsets(backGroundImageCapInsets_);
}

void Layout::setBackGroundImageCapInsets(const Rect& capInsets) {
    backGroundImageCapInsets_ = capInsets;
    if (extension::Scale9Sprite* scale9 = backGroundScale9()) scale9->setCapInsets(capInsets);
}

void Layout::setBackGroundImageColor(const Color3B& color) {
    backGroundImageColor_ = color;
    if (backGroundImage_) backGroundImage_->setColor(color);
}

void Layout::setBackGroundImageOpacity(uint8_t opacity) {
    backGroundImageOpacity_ = opacity;
    if (backGroundImage_) backGroundImage_->setOpacity(opacity);
}

// ---- cloning ------------------------------------------------------------------

Widget* Layout::createCloneInstance() { return Layout::create(); }

void Layout::copySpecialProperties(Widget* widget) {
    auto* model = dynamic_cast<Layout*>(widget);
    if (!model) return;
    setBackGroundImageScale9Enabled(model->backGroundScale9Enabled_);
    setBackGroundImage(model->backGroundImageFileName_, model->bgImageTexType_);
    setBackGroundImageCapInsets(model->backGroundImageCapInsets_);
    // The type comes first so that the renderer exists and the following setters update it
    // directly.
    setBackGroundColorType(model->colorType_);
    setBackGroundColor(model->color_);
    setBackGroundColor(model->startColor_, model->endColor_);
    setBackGroundColorOpacity(model->colorOpacity_);
    setBackGroundColorVector(model->alongVector_);
    setLayoutType(model->layoutType_);
    setClippingEnabled(model->clippingEnabled_);
    // Can follow the enabled flag because it turns clipping off and on around a change of type,
    // ending in the copied state.
    setClippingType(model->clippingType_);
    loopFocus_ = model->loopFocus_;
    passFocusToChild_ = model->passFocusToChild_;
}

}  // namespace wren::ui
