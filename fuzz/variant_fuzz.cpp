// Data-table cells arrive with the asset update and are parsed by their column's type,
// as the C library's scanf reads numbers: every reading must match scanf's bit for bit.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Kestrel/src/common/Variant.h"
#include "fuzz/FuzzTarget.h"
#include "tests/Kestrel/src/common/ScanfVariant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int type = 0; type < kestrel::Variant::TYPE_COUNT; ++type) {
        kestrel::Variant value;
        value.fromString(type, text);
        const std::string why =
            kestrel::test::variantDifference(value, kestrel::test::scanfFromString(kestrel::Variant::VariantType(type), text));
        if (!why.empty()) {
            std::fprintf(stderr, "%s \"%s\":%s\n", kestrel::Variant::varStr[type], text.c_str(), why.c_str());
            std::abort();
        }
        kestrel::Variant copy(value);
        (void)copy.asInt();
        (void)copy.asDouble();
    }
    kestrel::Variant::toType(text);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    for (const char* text : {"-42", "3.25", "true", "12x-7.5", "4294967295", "1e400", "name with spaces", "00:01:30",
                             "0x1p3x2", "1ex2", "99999999999999999999", " +7.5e-3x.25", "-nan:1"}) {
        seeds.add(std::string("text-") + std::to_string(seeds.items().size()), std::string(text));
    }
}
