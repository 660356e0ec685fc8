// Translated texts arrive with the asset update and serve as formats for numbers and
// names; route texts in hexadecimal come from the server.
#include <string>
#include <string_view>

#include "fuzz/FuzzTarget.h"
#include "src/ui/CheckedFormat.h"
#include "src/ui/FormatHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const std::string& out : {formatChecked(text, {}), formatChecked(text, {42}),
                                   formatChecked(text, {"name", -7, 4294967295u}),
                                   formatChecked(text, {2.5, "x", 1e300, 0})}) {
        if (out.size() > kCheckedFormatBytes) __builtin_trap();
    }
    const std::string copy(text);
    const std::vector<uint8_t> bytes = hexToBytes(copy);
    if (bytes.size() > size / 2 + 1) __builtin_trap();
    trimSpaces(copy.c_str());
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("names", std::string("%s beat %s"));
    seeds.add("numbers", std::string("%d/%d gold, %u gems, %+08.3f%%"));
    seeds.add("refused", std::string("%n%.9999d%ls%99.99e%-+ #0g"));
    seeds.add("route", std::string("0a1Bzz10ff0"));
}
