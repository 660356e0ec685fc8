// JSON armature files (.json, .ejson) arrive with downloaded data: skeletons, their
// movements and images.
#include "fuzz/ArmatureSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/ArmatureFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skyfort::fuzz::exerciseArmatureFile("fuzz.ejson", data, size);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("hero.ejson", wren::test::heroArmatureJson());
    seeds.add("hero_0.25.ejson", wren::test::heroArmatureJson("0.25"));
    seeds.add("hero_0.5_bom.ejson", "\xEF\xBB\xBF" + wren::test::heroArmatureJson("0.5"));
    seeds.add("generated.ejson", wren::test::generatedArmatureJson(6, 2, 3));
}
