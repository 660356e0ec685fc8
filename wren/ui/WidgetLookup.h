#pragma once

#include <string>

namespace wren {

class SpriteFrame;

namespace ui {

class Widget;

// Depth-first, pre-order searches of a widget tree through ordinary children that are
// widgets (a widget under a plain node is not reached); the first match wins. Names
// compare exactly. A null root gives null.
Widget* findWidgetByName(Widget* root, const std::string& name);
Widget* findWidgetByActionTag(Widget* root, int tag);

// Remembers which frame names a sprite sheet holds, so that an image can be asked for
// by frame name alone and its sheet loaded on first use. A sheet registered twice
// keeps its first list; a file without frames registers nothing.
void registerPlistFrames(const char* plistName);
// The full path of the registered sheet listing the frame; when several do, the one
// whose path sorts first. Empty when none does.
const std::string& findPlistForFrame(const std::string& frameName);
// The cached frame of that name, else the frame from its registered sheet, loaded
// now; null when no registered sheet lists it.
SpriteFrame* loadSpriteFrameOnDemand(const char* frameName);

}  // namespace ui
}  // namespace wren
