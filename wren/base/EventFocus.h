#pragma once

#include "wren/base/Event.h"

namespace wren {

namespace ui {
class Widget;
}

// Focus moved from one widget to another. No listener kind takes these; widgets
// dispatch them all the same.
class EventFocus : public Event {
public:
    EventFocus(ui::Widget* widgetLoseFocus, ui::Widget* widgetGetFocus)
        : Event(Type::FOCUS), widgetGetFocus_(widgetGetFocus), widgetLoseFocus_(widgetLoseFocus) {}

    ui::Widget* getWidgetGainingFocus() const { return widgetGetFocus_; }
    ui::Widget* getWidgetLosingFocus() const { return widgetLoseFocus_; }

private:
    ui::Widget* widgetGetFocus_;
    ui::Widget* widgetLoseFocus_;
};

}  // namespace wren
