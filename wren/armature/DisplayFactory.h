#pragma once

#include <string>

namespace wren {
class Node;
}

namespace wrenkit {

class Bone;
class DecorativeDisplay;
class Skin;

// Makes the node of each display entry and keeps the shown one in step with its bone.
class DisplayFactory {
public:
    static void createDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // An image by frame name ("folder/name.png" shows frame "folder/name.png" and
    // takes its pivot and outlines from texture data "folder/name"); no node when
    // the frame is not loaded.
    static void createSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    static void initSpriteDisplay(Bone* bone, DecorativeDisplay* decoDisplay, const std::string& displayName,
                                  Skin* skin);
    // An armature shown by the bone, within the limits below.
    static void createArmatureDisplay(Bone* bone, DecorativeDisplay* decoDisplay);
    // A particle system from its description file, which must lie among the
    // program's files.
    static void createParticleDisplay(Bone* bone, DecorativeDisplay* decoDisplay);

    // Each frame, by the bone: follows the bone's matrix when it changed (`dirty`)
    // and runs nested armatures and particles.
    static void updateDisplay(Bone* bone, float dt, bool dirty);
    static void updateParticleDisplay(Bone* bone, wren::Node* particleSystem, float dt);

    // Armature files may name armatures that show each other: deeper nesting than
    // this is refused rather than recursing without end, and one armature builds no
    // more nested ones than kMaxNestedArmatures in all, however they fan out.
    static constexpr int kMaxArmatureNesting = 8;
    static constexpr int kMaxNestedArmatures = 256;
};

}  // namespace wrenkit
