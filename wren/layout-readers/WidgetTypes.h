#pragma once

namespace wrenkit {

// Registers the widget classes that layout files name ("Button" ... "ScrollView") with
// the object factory. Also done before main; the layout reader repeats it so that the
// entries are there whatever the linker kept.
void registerWidgetTypes();

}  // namespace wrenkit
