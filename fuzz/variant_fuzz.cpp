// Data-table cells arrive with the asset update and are parsed by their column's type.
#include <string>

#include "Kestrel/src/common/Variant.h"
#include "fuzz/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int type = 0; type < kestrel::Variant::TYPE_COUNT; ++type) {
        kestrel::Variant value;
        value.fromString(type, text);
        kestrel::Variant copy(value);
        (void)copy.asInt();
        (void)copy.asDouble();
    }
    kestrel::Variant::toType(text);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    for (const char* text : {"-42", "3.25", "true", "12x-7.5", "4294967295", "1e400", "name with spaces", "00:01:30"}) {
        seeds.add(std::string("text-") + std::to_string(seeds.items().size()), std::string(text));
    }
}
