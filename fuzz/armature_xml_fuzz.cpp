// XML armature files (.xml) arrive with downloaded data: skeletons and movements
// whose key frames are turned into their parent bones' space as they are read.
#include "fuzz/ArmatureSeeds.h"
#include "fuzz/FuzzTarget.h"
#include "tests/support/ArmatureFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    skyfort::fuzz::exerciseArmatureFile("fuzz.xml", data, size);
    return 0;
}

void skyfortFuzzSeeds(skyfort::fuzz::Seeds& seeds) {
    seeds.add("hero_1.0.xml", wren::test::heroArmatureXml("1.0"));
    seeds.add("hero_2.0.xml", wren::test::heroArmatureXml("2.0"));
}
