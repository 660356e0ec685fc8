#pragma once

#include <string>

#include "wren/math/Color.h"

namespace wren::test {

// Armature files made for tests, seeds and benchmarks.
//
// "hero" (JSON, version 1.1 unless asked): four bones listed child first, so that
// building them must put parents first: "arm" (parent "body"), "body", "hand" (parent
// "arm", showing the nested armature "gem"), "spark" (parent "body", showing the
// particle file "spark.plist"). "body" shows "hero/body.png", "arm" shows
// "hero/arm.png" or "hero/arm_alt.png". Movements: "idle" (30 frames, blend 10,
// looping; "body" rises 10 points and back) and "attack" (20 frames, blend 5, once;
// "arm" raises "evt" at frame 0 with a custom curve, turns (255, 128, 0) at alpha 128
// at frame 10 and hides from frame 19). Textures: "hero/body" (40 x 60, pivot
// (0.5, 0), a four-point outline) and "hero/arm". The sheet is "hero.png".
std::string heroArmatureJson(const std::string& version = "1.1");

// The same "hero" skeleton and its "idle" movement in the XML form of format version
// 1.0 ("x", "y", "pX", "pY") or 2.0 ("wren_x", "wren_y", "wren_pX", "wren_pY").
std::string heroArmatureXml(const std::string& formatVersion);

// A JSON armature file as its binary twin: positional members put in order, the
// container stored or compressed.
std::string armatureBinary(const std::string& json, bool compress = false);

// A file of one armature "gen" of `bones` bones (a chain of `depth` levels under a
// root, the rest spread over them), each showing one image, and `movements` looping
// movements "m0"... of `frames` key frames per bone.
std::string generatedArmatureJson(int bones, int movements, int frames, int depth = 4);

// The sheet named by the hero file (and the generated one): hero.plist and hero.png in
// `folder`, with frames "hero/body.png" (40 x 60), "hero/arm.png" (40 x 10),
// "hero/arm_alt.png" (40 x 10) and "hero/gem.png" (16 x 16), each one colour.
bool writeHeroSheet(const std::string& folder);
inline constexpr Color4B kHeroBodyColour{200, 40, 40, 255};
inline constexpr Color4B kHeroArmColour{40, 200, 40, 255};
inline constexpr Color4B kHeroArmAltColour{40, 40, 200, 255};
inline constexpr Color4B kHeroGemColour{230, 220, 30, 255};

// A small particle description (a texture beside it named "spark.png", written too)
// at `folder`/`name`.
bool writeSparkParticles(const std::string& folder, const std::string& name = "spark.plist");

}  // namespace wren::test
