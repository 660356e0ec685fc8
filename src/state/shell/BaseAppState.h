#pragma once

#include <cstdint>
#include <string>

#include "Kestrel/src/common/HashString.h"
#include "wren/base/Ref.h"
#include "wren/math/Geometry.h"

class AppGame;

namespace wren::ui {
class Layout;
class Widget;
}  // namespace wren::ui

// How a state opens or closes. Opening understands the first two, closing the first
// and the last.
enum State_Action : int32_t {
    STATE_ACTION_NONE = 0,       // at once
    STATE_ACTION_SLIDE_IN = 1,   // from above the window, easing out
    STATE_ACTION_SLIDE_OUT = 2,  // up out of the window, easing in; then unloaded
};

// A screen of the game: its name, its layout file, and the widget tree built from
// that file while it is open. Screens derive from it and call these operations from
// their own open and close.
class BaseAppState : public wren::Ref {
public:
    static constexpr float kSlideSeconds = 0.2f;
    // How far above the window a sliding screen starts or ends, in points.
    static constexpr float kSlideDistance = 200.0f;

    // Closed: no widget tree, inactive.
    BaseAppState(AppGame* owner, const char* name, const std::string& layoutFile);
    ~BaseAppState() override;

    // Builds the widget tree from the layout file in the owner's layout folder and
    // shows it, sliding in from above for STATE_ACTION_SLIDE_IN. False (logged), with
    // the state left closed, when the file does not load or its top widget is not a
    // layout.
    virtual bool openState(State_Action action);
    // STATE_ACTION_NONE hides and unloads at once; STATE_ACTION_SLIDE_OUT slides the
    // tree out first, the state staying active until it is gone. Anything else only
    // stops the tree's actions.
    virtual void closeState(State_Action action);

    // Takes the tree off its parent and lets it go; the state is inactive after.
    void releaseLayout();
    void showLayout();
    void hideLayout();
    void setRootTouchEnabled(bool enabled);
    // Draws the widget in grey, or in its colours again.
    static void grayWidget(wren::ui::Widget* widget);
    static void normalWidget(wren::ui::Widget* widget);
    // Crops the texture of the widget's sprite to the shape of the window's frame,
    // keeping its middle; a widget without a sprite is left alone.
    static void fitBackground(wren::ui::Widget* widget);
    // The middle of `rect` with the width-to-height ratio `aspect`.
    static wren::Rect cropToAspect(const wren::Rect& rect, float aspect);

    // Counts the shows of a state that is shown again while it is open (the prompt,
    // the message box); 0 for the others. A close asked for before the latest show
    // belongs to what was shown before and is ignored (see AppGame::closeState).
    uint32_t showSerial() const { return showSerial_; }

    AppGame* owner() const { return owner_; }
    const kestrel::HashString& name() const { return name_; }
    const std::string& layoutFile() const { return layoutFile_; }
    wren::ui::Layout* root() const { return root_; }
    bool isActive() const { return active_; }

protected:
    // A new show: closes asked for until now no longer apply.
    void markShown() {
        // 0 stands for a close that always applies.
        if (++showSerial_ == 0) showSerial_ = 1;
    }

private:
    // The end of a slide out.
    void finishClose();

    AppGame* owner_;
    kestrel::HashString name_;
    std::string layoutFile_;
    wren::ui::Layout* root_ = nullptr;
    bool active_ = false;
    uint32_t showSerial_ = 0;
};
