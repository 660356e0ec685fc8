// XML property lists arrive by download: sprite sheets, particle descriptions, the
// file-name lookup table and dictionaries read through the file utilities all come
// through this parser, and what is read may be written back (user defaults).
#include <string>

#include "fuzz/FuzzTarget.h"
#include "wren/base/Value.h"
#include "wren/platform/linux/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    wren::Value root;
    if (!wren::platform::parsePropertyList(std::string(reinterpret_cast<const char*>(data), size), root)) return 0;
    // What was read is written and read again.
    const std::string text = wren::platform::serializePropertyList(root);
    wren::Value again;
    if (!text.empty()) wren::platform::parsePropertyList(text, again);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("dict", std::string(R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>a &amp; b</string>
  <key>count</key><integer>-12</integer>
  <key>scale</key><real>1.5e2</real>
  <key>on</key><true/><key>off</key><false/>
  <key>when</key><date>2014-01-01T00:00:00Z</date>
  <key>list</key><array><integer>1</integer><dict><key>k</key><string/></dict></array>
</dict></plist>)"));
    seeds.add("array", std::string("<plist><array><string>x</string><array/></array></plist>"));
    seeds.add("bare-dict", std::string("<dict><key>a</key><key>b</key><integer>99999999999</integer></dict>"));
}
