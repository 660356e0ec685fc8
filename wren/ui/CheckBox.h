/*
 * Declares a two-state toggle widget drawn from five sprites: the box, its pressed look, the check
 * mark, and disabled versions of box and mark. The Widget base drives it through overridden hooks
 * for press states, release, resizing and flipping, while the selected state is a single bool.
 * Each image has its own sprite pointer, file name, texture type and adapt flag, so one image can
 * be reloaded or refitted apart from the rest. Listeners take two forms, a target with a member
 * function pointer and a std::function, held in separate fields.
 */
#pragma once

#include <functional>
#include <string>

#include "wren/ui/Widget.h"

namespace wren {

class Sprite;

namespace ui {

// A box with a check mark that toggles on every tap released inside it, with
// separate images for the pressed and disabled looks.
class CheckBox : public Widget {
public:
    enum class EventType : int32_t { SELECTED = 0, UNSELECTED = 1 };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;
    // The older listener: a member function of a target object.
    using SEL_SelectedStateEvent = void (Ref::*)(Ref*, EventType);

    // The constructor is protected, so outside code gets its instances from the static factories
    // rather than from new.
    static CheckBox* create();
    // Typed as Ref, so creators of different classes can share one function signature.
    static Ref* createInstance();

    void loadTextures(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);
    // Each: an empty name keeps the current image; the background decides the size
    // when the widget is sized by its image.
    void loadTextureBackGround(const std::string& backGround, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& backGroundSelected,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& cross, TextureResType texType = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& backGroundDisabled,
                                       TextureResType texType = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& frontCrossDisabled,
                                       TextureResType texType = TextureResType::LOCAL);

    void setSelectedState(bool selected);
    // A plain read of the flag, so polling it notifies no listener.
    bool getSelectedState() const { return isSelected_; }
    void addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector);
    // Replaces any earlier callback and leaves the target and selector pair as it was; passing an
    // empty std::function clears it.
    void addEventListener(const ccCheckBoxCallback& callback) { checkBoxEventCallback_ = callback; }

    Node* getVirtualRenderer() override;
    Size getVirtualRendererSize() const override;
    std::string getDescription() const override;
    bool init() override;
    virtual bool init(const std::string& backGround, const std::string& backGroundSelected, const std::string& cross,
                      const std::string& backGroundDisabled, const std::string& frontCrossDisabled,
                      TextureResType texType = TextureResType::LOCAL);

    // The five renderers, in drawing order.
    Sprite* getBackGroundRenderer() const { return backGroundBoxRenderer_; }
    Sprite* getBackGroundSelectedRenderer() const { return backGroundSelectedBoxRenderer_; }
    Sprite* getFrontCrossRenderer() const { return frontCrossRenderer_; }
    Sprite* getBackGroundDisabledRenderer() const { return backGroundBoxDisabledRenderer_; }
    Sprite* getFrontCrossDisabledRenderer() const { return frontCrossDisabledRenderer_; }

protected:
    CheckBox();

    void initRenderer() override;
    void onPressStateChangedToNormal() override;
    void onPressStateChangedToPressed() override;
    void onPressStateChangedToDisabled() override;
    void releaseUpEvent() override;
    void onSizeChanged() override;
    void updateFlippedX() override;
    void updateFlippedY() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copySpecialProperties(Widget* model) override;

    void selectedEvent();
    void unSelectedEvent();
    void sendEvent(EventType type);

    // Null until assigned. The getters above hand out these bare pointers, so a caller gains no
    // ownership and may receive null.
    Sprite* backGroundBoxRenderer_ = nullptr;
    Sprite* backGroundSelectedBoxRenderer_ = nullptr;
    Sprite* frontCrossRenderer_ = nullptr;
    Sprite* backGroundBoxDisabledRenderer_ = nullptr;
    Sprite* frontCrossDisabledRenderer_ = nullptr;
    // The initializer is true, so a constructor that leaves the flag alone yields a selected box.
    bool isSelected_ = true;
    // Target and selector work only as a pair: a member function pointer needs an object to be
    // called on.
    Ref* checkBoxEventListener_ = nullptr;
    SEL_SelectedStateEvent checkBoxEventSelector_ = nullptr;
    ccCheckBoxCallback checkBoxEventCallback_;
    TextureResType backGroundTexType_ = TextureResType::LOCAL;
    TextureResType backGroundSelectedTexType_ = TextureResType::LOCAL;
    TextureResType frontCrossTexType_ = TextureResType::LOCAL;
    TextureResType backGroundDisabledTexType_ = TextureResType::LOCAL;
    TextureResType frontCrossDisabledTexType_ = TextureResType::LOCAL;
    std::string backGroundFileName_;
    std::string backGroundSelectedFileName_;
    std::string frontCrossFileName_;
    std::string backGroundDisabledFileName_;
    std::string frontCrossDisabledFileName_;
    // One flag per sprite, true from the start, so that the first adapt pass finds them all still
    // to be fitted.
    bool backGroundBoxRendererAdaptDirty_ = true;
    bool backGroundSelectedBoxRendererAdaptDirty_ = true;
    bool frontCrossRendererAdaptDirty_ = true;
    bool backGroundBoxDisabledRendererAdaptDirty_ = true;
    bool frontCrossDisabledRendererAdaptDirty_ = true;
};

}  // namespace ui
}  // namespace wren
