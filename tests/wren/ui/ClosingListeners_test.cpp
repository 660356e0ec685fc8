#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/wren/ui/ScrollFixture.h"
#include "wren/text/IMEDispatcher.h"
#include "wren/ui/Button.h"
#include "wren/ui/CheckBox.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/ListView.h"
#include "wren/ui/PageView.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/Slider.h"
#include "wren/ui/TextField.h"

namespace wren::ui {
namespace {

using Phase = test::WidgetTest::Phase;

// Hears when the widget it watches is destroyed.
struct GoneProbe : WidgetWatcher {
    bool gone = false;
    void widgetGone(Widget*) override { gone = true; }
};

// A target for the listeners that take a target and a member function.
struct Relay : Ref {
    std::function<void(int)> onEvent;
    void listView(Ref*, ListView::EventType type) { onEvent(static_cast<int>(type)); }
    void textField(Ref*, TextField::EventType type) { onEvent(static_cast<int>(type)); }
    void pageView(Ref*, PageView::EventType type) { onEvent(static_cast<int>(type)); }
};

// Screens close themselves from their widgets' listeners all the time: a button that
// closes its dialog, a list whose selection opens another screen. Each row builds a
// widget in the scene, held by nothing but the tree, with a listener that takes it out
// of the tree (and so drops it) on one event; then a person's touches or typing raise
// that event. The widget's code after the call must not touch freed memory (the
// sanitizer build says so), and the widget must still go once the frame is over.
class ClosingListenersTest : public test::ScrollTest {
protected:
    struct Built {
        Widget* closing;   // the widget the listener removes
        Widget* touched;   // where the finger goes
    };
    struct Row {
        const char* name;
        std::function<Built()> build;
        std::function<void(const Built&)> drive;
    };

    Vec2 centre(Widget* w) const {
        const Size& size = w->getContentSize();
        return w->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
    }
    void tapOn(Widget* w) { tap(centre(w)); }
    static void type(const std::string& text) {
        IMEDispatcher::getInstance()->dispatchInsertText(text.data(), text.size());
    }
    // Takes `w` out of the tree once; counts the closings.
    std::function<void()> closer(Widget* w) {
        return [this, w] {
            if (w->getParent()) w->removeFromParent();
            ++closed_;
        };
    }
    static Layout* sized(Layout* layout, Size size) {
        layout->setContentSize(size);
        layout->setPosition(Vec2(100, 100));
        return layout;
    }
    // A 200 x 200 view at (100, 100) over content 600 high, closed when it reaches its top.
    ScrollView* closedAtItsTop() {
        ScrollView* view = ScrollView::create();
        sized(view, Size(200, 200));
        view->setInnerContainerSize(Size(200, 600));
        scene_->addChild(view);
        view->addEventListener([close = closer(view)](Ref*, ScrollView::EventType type) {
            if (type == ScrollView::EventType::REACHED_TOP) close();
        });
        return view;
    }
    // A vertical list of two 200 x 60 items at (100, 100).
    ListView* listOfTwo() {
        ListView* list = ListView::create();
        sized(list, Size(200, 120));
        for (int i = 0; i < 2; ++i) list->pushBackItem(panel(Size(200, 60), Color3B(40, 90, 200)));
        for (Widget* item : list->getItems()) item->setTouchEnabled(true);
        scene_->addChild(list);
        list->doLayout();
        list->getInnerContainer()->doLayout();
        return list;
    }

    int closed_ = 0;
    Relay relay_;
};

TEST_F(ClosingListenersTest, AWidgetClosedByItsOwnListenerGoesCleanly) {
    using T = Widget::TouchEventType;
    const Row rows[] = {
        {"a button closed when it is released",
         [this] {
             Button* b = Button::create();
             b->ignoreContentAdaptWithSize(false);
             b->setContentSize(Size(120, 40));
             b->setPosition(Vec2(300, 300));
             scene_->addChild(b);
             b->addTouchEventListener([close = closer(b)](Ref*, T type) {
                 if (type == T::ENDED) close();
             });
             return Built{b, b};
         },
         [this](const Built& b) { tapOn(b.touched); }},
        {"an image closed as soon as it is pressed",
         [this] {
             ImageView* image = ImageView::create(writeImage("image.png", 40, 40, Color4B(0, 0, 255, 255)));
             image->setTouchEnabled(true);
             image->setPosition(Vec2(300, 300));
             scene_->addChild(image);
             image->addTouchEventListener([close = closer(image)](Ref*, T type) {
                 if (type == T::BEGAN) close();
             });
             return Built{image, image};
         },
         [this](const Built& b) { tapOn(b.touched); }},
        {"a check box closed when it is ticked",
         [this] {
             CheckBox* box = CheckBox::create();
             box->loadTextures(writeImage("bg.png", 40, 40, Color4B(50, 50, 50, 255)),
                               writeImage("bg_sel.png", 40, 40, Color4B(90, 90, 90, 255)),
                               writeImage("cross.png", 20, 20, Color4B(0, 255, 0, 255)), "", "");
             box->setPosition(Vec2(300, 300));
             scene_->addChild(box);
             box->addEventListener([close = closer(box)](Ref*, CheckBox::EventType) { close(); });
             return Built{box, box};
         },
         [this](const Built& b) { tapOn(b.touched); }},
        {"a slider closed when its value changes",
         [this] {
             Slider* slider = Slider::create();
             slider->loadBarTexture(writeImage("bar.png", 200, 20, Color4B(0, 0, 255, 255)));
             slider->loadBallTextures(writeImage("ball.png", 20, 20, Color4B(255, 255, 255, 255)), "", "");
             slider->setPosition(Vec2(300, 300));
             slider->setPercent(50);  // the ball in the middle, under the finger
             scene_->addChild(slider);
             renderScene();  // which places the ball
             slider->addEventListener([close = closer(slider)](Ref*, Slider::EventType) { close(); });
             return Built{slider, slider};
         },
         [this](const Built&) { tap(Vec2(300, 300)); }},
        {"a text field closed when the keyboard closes, with more typed in the same frame",
         [this] {
             TextField* field = TextField::create();
             field->setPosition(Vec2(300, 300));
             scene_->addChild(field);
             relay_.onEvent = [close = closer(field)](int type) {
                 if (type == static_cast<int>(TextField::EventType::DETACH_WITH_IME)) close();
             };
             field->addTargetEventListener(&relay_,
                                           static_cast<TextField::SEL_TextFieldEvent>(&Relay::textField));
             return Built{field, field};
         },
         [this](const Built& b) {
             tapOn(b.touched);
             frames(1);
             type("ab\n");
             frames(2);
         }},
        {"a scroll view closed when a drag reaches its top",
         [this] {
             ScrollView* view = closedAtItsTop();
             return Built{view, view};
         },
         [this](const Built&) {
             stroke(Vec2(200, 200), Vec2(0, -30), 4);
             touch(Phase::END, Vec2(200, 80));
             frames(30);
         }},
        {"a scroll view closed by the scroll asked of it",
         [this] {
             ScrollView* view = closedAtItsTop();
             return Built{view, view};
         },
         [](const Built& b) { static_cast<ScrollView*>(b.closing)->scrollBy(0, -1000); }},
        {"a list closed when an item is chosen",
         [this] {
             ListView* list = listOfTwo();
             relay_.onEvent = [close = closer(list)](int type) {
                 if (type == static_cast<int>(ListView::EventType::SELECTION_ENDED)) close();
             };
             list->addTargetEventListener(&relay_, static_cast<ListView::SEL_ListViewEvent>(&Relay::listView));
             return Built{list, list->getItem(0)};
         },
         [this](const Built& b) { tapOn(b.touched); }},
        {"the chosen item removed from its list",
         [this] {
             ListView* list = listOfTwo();
             Widget* item = list->getItem(1);
             relay_.onEvent = [this, list](int type) {
                 if (type != static_cast<int>(ListView::EventType::SELECTION_ENDED)) return;
                 list->removeItem(list->getCurSelectedIndex());
                 ++closed_;
             };
             list->addTargetEventListener(&relay_, static_cast<ListView::SEL_ListViewEvent>(&Relay::listView));
             return Built{item, item};
         },
         [this](const Built& b) { tapOn(b.touched); }},
        {"a page view closed when its page turns",
         [this] {
             PageView* pages = PageView::create();
             sized(pages, Size(200, 100));
             for (int i = 0; i < 2; ++i) pages->addPage(panel(Size(10, 10), Color3B(200, 40, 40)));
             scene_->addChild(pages);
             pages->doLayout();
             relay_.onEvent = [close = closer(pages)](int) { close(); };
             pages->addEventListenerPageView(&relay_, static_cast<PageView::SEL_PageViewEvent>(&Relay::pageView));
             return Built{pages, pages};
         },
         [this](const Built&) {
             touch(Phase::BEGIN, Vec2(250, 150));
             touch(Phase::MOVE, Vec2(130, 150));
             touch(Phase::END, Vec2(130, 150));
             frames(30);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        closed_ = 0;
        const Built built = row.build();
        GoneProbe probe;
        built.closing->addWatcher(&probe);
        // From here on only the tree holds the widgets.
        pool_.clear();
        row.drive(built);
        EXPECT_EQ(closed_, 1);
        EXPECT_FALSE(probe.gone) << "the widget lives out the frame in which it was closed";
        pool_.clear();
        EXPECT_TRUE(probe.gone);
        scene_->removeAllChildren();
        pool_.clear();
    }
}

// A field closed on one event reports nothing more: the flags raised in the same frame
// stay with the closed field.
TEST_F(ClosingListenersTest, AFieldClosedByItsListenerReportsNothingAfterwards) {
    TextField* field = TextField::create();
    field->setPosition(Vec2(300, 300));
    scene_->addChild(field);
    std::vector<TextField::EventType> events;
    relay_.onEvent = [&events, close = closer(field)](int type) {
        events.push_back(static_cast<TextField::EventType>(type));
        if (type == static_cast<int>(TextField::EventType::DETACH_WITH_IME)) close();
    };
    field->addTargetEventListener(&relay_, static_cast<TextField::SEL_TextFieldEvent>(&Relay::textField));
    pool_.clear();  // only the scene holds the field now
    tapOn(field);
    frames(1);
    type("ab\n");
    frames(3);
    EXPECT_EQ(events, (std::vector<TextField::EventType>{TextField::EventType::ATTACH_WITH_IME,
                                                         TextField::EventType::DETACH_WITH_IME}));
}

}  // namespace
}  // namespace wren::ui
