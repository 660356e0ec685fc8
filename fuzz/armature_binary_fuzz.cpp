// Binary armature files (.lbin) arrive with downloaded data: the binary layout
// container, some of its objects read by position.
#include "fuzz/ArmatureSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/ArmatureFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skyfort::fuzz::exerciseArmatureFile("fuzz.lbin", data, size);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("hero.lbin", wren::test::armatureBinary(wren::test::heroArmatureJson()));
    seeds.add("hero_0.25.lbin", wren::test::armatureBinary(wren::test::heroArmatureJson("0.25")));
    seeds.add("hero_compressed.lbin", wren::test::armatureBinary(wren::test::heroArmatureJson("0.5"), true));
    seeds.add("generated.lbin", wren::test::armatureBinary(wren::test::generatedArmatureJson(6, 2, 3)));
}
