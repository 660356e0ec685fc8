/*
 * Lets the object factory make widgets from class names. One static table pairs each name with a
 * creator function; building its entries registers them, and registerWidgetTypes goes through the
 * same table again.
 */
#include "wren/layout-readers/WidgetTypes.h"

#include "wren/base/ObjectFactory.h"
#include "wren/ui/Button.h"
#include "wren/ui/CheckBox.h"
#include "wren/ui/ImageView.h"
#include "wren/ui/Layout.h"
#include "wren/ui/ListView.h"
#include "wren/ui/LoadingBar.h"
#include "wren/ui/PageView.h"
#include "wren/ui/ScrollView.h"
#include "wren/ui/Slider.h"
#include "wren/ui/Text.h"
#include "wren/ui/TextAtlas.h"
#include "wren/ui/TextBMFont.h"
#include "wren/ui/TextField.h"

namespace wrenkit {

namespace {

// The factory needs a plain function that returns wren::Ref*, so each widget class gets its own
// copy, which converts the result of create().
template <typename T>
wren::Ref* make() {
    return T::create();
}

// Built before main, registering as each class's own entry would; in the order the
// layout reader registers them again.
const wren::ObjectFactory::TypeEntry kEntries[] = {
    {"Button", &make<wren::ui::Button>},         {"CheckBox", &make<wren::ui::CheckBox>},
    {"ImageView", &make<wren::ui::ImageView>},   {"Text", &make<wren::ui::Text>},
    {"TextAtlas", &make<wren::ui::TextAtlas>},   {"TextBMFont", &make<wren::ui::TextBMFont>},
    {"LoadingBar", &make<wren::ui::LoadingBar>}, {"Slider", &make<wren::ui::Slider>},
    {"TextField", &make<wren::ui::TextField>},   {"Layout", &make<wren::ui::Layout>},
    {"ListView", &make<wren::ui::ListView>},     {"PageView", &make<wren::ui::PageView>},
    {"ScrollView", &make<wren::ui::ScrollView>},
};

}  // namespace

// Call it after static initialisation, since the table it reads is built during that phase.
void registerWidgetTypes() {
    for (const auto& entry : kEntries) wren::ObjectFactory::getInstance()->registerType(entry);
}

}  // namespace wrenkit
