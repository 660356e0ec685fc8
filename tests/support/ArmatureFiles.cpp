/*
 * Builds skeletal-animation test data: a small hand-written "hero" armature as JSON or XML, a
 * generated armature of any chosen size, a binary encoding of such JSON, and the image, frame list
 * and particle files they refer to. The text builders only return strings, while the two writers
 * create a folder and put files in it. What ties the parts together is names: the display names in
 * the JSON and XML are the frame names painted into the sheet, and the hero JSON refers to
 * hero.png and spark.plist. Renaming a frame or file in one place therefore means renaming it in
 * the others.
 */
#include "tests/support/ArmatureFiles.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tests/support/BinaryLayoutEncoder.h"
#include "wren/base/Ref.h"
#include "wren/base/Value.h"
#include "wren/platform/FileUtils.h"
#include "wren/platform/linux/GLContext.h"

namespace wren::test {

namespace {

// Each search resumes behind the text just inserted, so a replacement that itself contains the
// search text is not expanded again. The search text must not be empty, since an empty one matches
// at every position and the loop would not end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// One solid-coloured rectangle of the sheet, in pixels from the top-left corner. It must lie
// inside the sheet's width and height, because the painting loop writes its pixels without a
// bounds check.
struct SheetFrame {
    const char* name;
    int x, y, w, h;
    Color4B colour;
};

// The rectangles do not overlap, so each frame keeps one pure colour that can be told from the
// others. The generated armature picks from this table with a fixed modulus of 4, so adding or
// removing a row means changing that too.
const SheetFrame kSheetFrames[] = {
    {"hero/body.png", 0, 0, 40, 60, kHeroBodyColour},
    {"hero/arm.png", 40, 0, 40, 10, kHeroArmColour},
    {"hero/arm_alt.png", 40, 10, 40, 10, kHeroArmAltColour},
    {"hero/gem.png", 80, 0, 16, 16, kHeroGemColour},
};
// The hero XML repeats this size as literal numbers in its TextureAtlas element, so the two change
// together.
constexpr int kSheetWidth = 128;
constexpr int kSheetHeight = 64;

}  // namespace

// The version goes in without quotes, so the caller passes a JSON literal: 1.1 gives a number, and
// a string has to bring its own quotes. The "arm" bone is listed before its parent "body", so a
// reader can't count on parents coming first. "hand" displays the second armature, "gem", and
// "attack" has no tracks for "hand" and "spark". Only the body and arm have texture_data; the
// other two frames go without.
std::string heroArmatureJson(const std::string& version) {
    std::string text = R"({
"content_scale": 1,
"armature_data": [
 {"name": "hero", "version": VERSION, "bone_data": [
   {"name": "arm", "parent": "body", "x": 0, "y": 40, "z": 1, "kX": 0, "kY": 0, "cX": 1, "cY": 1,
    "display_data": [
     {"name": "hero/arm.png", "displayType": 0, "skin_data": [{"x": 20, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]},
     {"name": "hero/arm_alt.png", "displayType": 0, "skin_data": [{"x": 20, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]},
   {"name": "body", "x": 0, "y": 0, "z": 0, "cX": 1, "cY": 1,
    "display_data": [
     {"name": "hero/body.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]},
   {"name": "hand", "parent": "arm", "x": 40, "y": 0, "z": 2, "cX": 1, "cY": 1,
    "display_data": [{"name": "gem", "displayType": 1}]},
   {"name": "spark", "parent": "body", "x": 0, "y": 70, "z": 3, "cX": 1, "cY": 1,
    "display_data": [{"name": "spark", "displayType": 2, "plist": "spark.plist"}]}]},
 {"name": "gem", "version": VERSION, "bone_data": [
   {"name": "core", "x": 0, "y": 0, "cX": 1, "cY": 1,
    "display_data": [
     {"name": "hero/gem.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "cX": 1, "cY": 1, "kX": 0, "kY": 0}]}]}]}
],
"animation_data": [
 {"name": "hero", "mov_data": [
   {"name": "idle", "dr": 30, "to": 10, "drTW": 30, "lp": true, "twE": 0, "sc": 1, "mov_bone_data": [
     {"name": "body", "dl": 0, "frame_data": [
       {"fi": 0, "x": 0, "y": 0, "cX": 1, "cY": 1, "dI": 0},
       {"fi": 15, "x": 0, "y": 10, "cX": 1, "cY": 1, "dI": 0},
       {"fi": 29, "x": 0, "y": 0, "cX": 1, "cY": 1, "dI": 0}]},
     {"name": "arm", "dl": 0, "frame_data": [
       {"fi": 0, "kX": 0, "kY": 0, "cX": 1, "cY": 1, "dI": 0},
       {"fi": 29, "kX": 0.5, "kY": 0.5, "cX": 1, "cY": 1, "dI": 0}]},
     {"name": "hand", "dl": 0, "frame_data": [{"fi": 0, "cX": 1, "cY": 1, "dI": 0}]},
     {"name": "spark", "dl": 0, "frame_data": [{"fi": 0, "cX": 1, "cY": 1, "dI": 0}]}]},
   {"name": "attack", "dr": 20, "to": 5, "drTW": 20, "lp": false, "twE": 0, "sc": 1, "mov_bone_data": [
     {"name": "body", "dl": 0, "frame_data": [{"fi": 0, "cX": 1, "cY": 1, "dI": 0}]},
     {"name": "arm", "dl": 0, "frame_data": [
       {"fi": 0, "kX": 0, "kY": 0, "cX": 1, "cY": 1, "dI": 1, "evt": "evt", "twE": -1,
        "twEP": [0, 0, 0.25, 0.5, 0.5, 0.75, 1, 1]},
       {"fi": 10, "kX": 1, "kY": 1, "cX": 1, "cY": 1, "dI": 1, "bd_src": 770, "bd_dst": 1,
        "color": {"a": 128, "r": 255, "g": 128, "b": 0}},
       {"fi": 19, "kX": 1, "kY": 1, "cX": 1, "cY": 1, "dI": -1}]}]}]},
 {"name": "gem", "mov_data": [
   {"name": "spin", "dr": 10, "to": 0, "drTW": 10, "lp": true, "mov_bone_data": [
     {"name": "core", "frame_data": [{"fi": 0, "kX": 0, "kY": 0, "dI": 0}, {"fi": 9, "kX": 3, "kY": 3, "dI": 0}]}]}]}
],
"texture_data": [
 {"name": "hero/body", "width": 40, "height": 60, "pX": 0.5, "pY": 0, "contour_data": [
   {"vertex": [{"x": -20, "y": 0}, {"x": 20, "y": 0}, {"x": 20, "y": 60}, {"x": -20, "y": 60}]}]},
 {"name": "hero/arm", "width": 40, "height": 10, "pX": 0, "pY": 0.5}
],
"config_file_path": ["hero.png"]
})";
    // The search is case-sensitive, so the lower-case "version" keys stay and only the two
    // placeholders, one for each armature, are replaced.
    replaceAll(text, "VERSION", version);
    return text;
}

// The same hero in the XML form, with other conventions than the JSON. Y runs downwards, so the
// body's rise of 10 is written as -10. Frames carry durations that add up to the movement's 30 (15
// + 15, 20 + 10) instead of start indices. Pivots are in pixels: 20 of a width of 40 is the JSON's
// 0.5. The arm's position moves from -40 to -50 along with the body, where the JSON leaves the
// arm's own offset alone.
std::string heroArmatureXml(const std::string& formatVersion) {
    // The versions are compared as text, character by character, which orders them rightly while
    // the major number has one digit: "1.6" is old, "2.2" is current. Only the position and pivot
    // attributes change their names with it; cX, kX and the contour points are spelled the same in
    // both.
    const bool current = formatVersion >= std::string("2.0");
    const std::string x = current ? "wren_x" : "x";
    const std::string y = current ? "wren_y" : "y";
    const std::string px = current ? "wren_pX" : "pX";
    const std::string py = current ? "wren_pY" : "pY";
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<skeleton name="hero" version=")" + formatVersion + R"(">
 <armatures>
  <armature name="hero">
   <b name="body" z="0"><d name="hero/body.png"/></b>
   <b name="arm" parent="body" z="1"><d name="hero/arm.png"/><d name="hero/arm_alt.png" isArmature="0"/></b>
   <b name="hand" parent="arm" z="2"><d name="gem" isArmature="1"/></b>
  </armature>
 </armatures>
 <animations>
  <animation name="hero">
   <mov name="idle" dr="30" to="10" drTW="30" lp="1" twE="NaN">
    <b name="body" sc="1" dl="0">
     <f )" + x + R"(="0" )" + y + R"(="0" cX="1" cY="1" kX="0" kY="0" dr="15" dI="0" z="0"/>
     <f )" + x + R"(="0" )" + y + R"(="-10" cX="1" cY="1" kX="0" kY="0" dr="15" dI="0" z="0"/>
    </b>
    <b name="arm" sc="1" dl="0">
     <f )" + x + R"(="10" )" + y + R"(="-40" cX="1" cY="1" kX="0" kY="0" dr="20" dI="0" z="1" evt="evt"/>
     <f )" + x + R"(="10" )" + y + R"(="-50" cX="1" cY="1" kX="30" kY="30" dr="10" dI="1" z="1" bd="8"/>
    </b>
   </mov>
  </animation>
 </animations>
 <TextureAtlas name="hero" width="128" height="64">
  <SubTexture name="hero/body" width="40" height="60" )" + px + R"(="20" )" + py + R"(="60">
   <con><con_vt x="-20" y="0"/><con_vt x="20" y="0"/><con_vt x="20" y="-60"/></con>
  </SubTexture>
  <SubTexture name="hero/arm" width="40" height="10" )" + px + R"(="0" )" + py + R"(="5"/>
 </TextureAtlas>
</skeleton>)";
}

// The text must be valid JSON. The members are put in order within the parsed document first,
// because the encoder is then handed that same document.
std::string armatureBinary(const std::string& json, bool compress) {
    rapidjson::Document document;
    document.Parse(json.c_str(), json.size());
    orderForArmatureBinary(document);
    return encodeBinaryLayout(document, BinaryLayoutOptions{.compress = compress});
}

// The output grows with bones × movements × frames, as each movement has a track for every bone.
// With more than one bone, depth must be at least 1, since it is used as a divisor. The values
// follow from the indices alone, so equal arguments give equal text.
std::string generatedArmatureJson(int bones, int movements, int frames, int depth) {
    rapidjson::Document document(rapidjson::kObjectType);
    auto& allocator = document.GetAllocator();
    // Computed names are copied into the document's allocator, because the strings they come from
    // are temporaries that are gone before the document is written. The literal keys need no copy.
    auto text = [&allocator](const std::string& s) { return rapidjson::Value(s.c_str(), allocator); };
    // Built by appending: GCC's optimiser misreads `"b" + std::to_string(i)` as an
    // overlapping copy and warns.
    auto numbered = [](const char* prefix, int i) {
        std::string name(prefix);
        name += std::to_string(i);
        return name;
    };
    // Used both for the bones and for their animation tracks, so the names in the two lists match.
    auto boneName = [&numbered](int i) { return numbered("b", i); };

    rapidjson::Value boneArray(rapidjson::kArrayType);
    for (int i = 0; i < bones; ++i) {
        rapidjson::Value bone(rapidjson::kObjectType);
        bone.AddMember("name", text(boneName(i)), allocator);
        // A chain of `depth` levels, the other bones hanging off it in turn.
        const int parent = i == 0 ? -1 : (i < depth ? i - 1 : i % depth);
        // With depth 3, b1 hangs off b0 and b2 off b1; then b3, b4 and b5 hang off b0, b1 and b2,
        // and b6 off b0 again. A parent's index is below its child's, so parents come first in the
        // array. The root gets no "parent" member at all.
        if (parent >= 0) bone.AddMember("parent", text(boneName(parent)), allocator);
        bone.AddMember("x", 10 + i % 7, allocator);
        bone.AddMember("y", 12 - i % 5, allocator);
        bone.AddMember("z", i, allocator);
        bone.AddMember("kX", 0.1 * (i % 3), allocator);
        bone.AddMember("kY", 0.1 * (i % 3), allocator);
        rapidjson::Value skin(rapidjson::kObjectType);
        skin.AddMember("x", 5, allocator);
        skin.AddMember("y", 0, allocator);
        skin.AddMember("kX", 0, allocator);
        skin.AddMember("kY", 0, allocator);
        rapidjson::Value skins(rapidjson::kArrayType);
        // PushBack and AddMember move the value and leave the source null, so each object is
        // filled completely before it is attached to its container.
        skins.PushBack(skin, allocator);
        rapidjson::Value display(rapidjson::kObjectType);
        // The bones cycle through the sheet's four frames, so b5 shows hero/arm.png. The generated
        // armature thus draws from the same hero.png as the hand-written one.
        display.AddMember("name", text(kSheetFrames[i % 4].name), allocator);
        display.AddMember("displayType", 0, allocator);
        display.AddMember("skin_data", skins, allocator);
        rapidjson::Value displays(rapidjson::kArrayType);
        displays.PushBack(display, allocator);
        bone.AddMember("display_data", displays, allocator);
        boneArray.PushBack(bone, allocator);
    }
    rapidjson::Value armature(rapidjson::kObjectType);
    armature.AddMember("name", "gen", allocator);
    armature.AddMember("version", 1.1, allocator);
    armature.AddMember("bone_data", boneArray, allocator);
    rapidjson::Value armatures(rapidjson::kArrayType);
    armatures.PushBack(armature, allocator);

    // Key frames stand 10 apart and the movement runs 10 past the start of the last one: 3 frames
    // give keys at 0, 10 and 20 and a length of 30.
    const int length = frames * 10;
    rapidjson::Value movementArray(rapidjson::kArrayType);
    for (int m = 0; m < movements; ++m) {
        rapidjson::Value movementBones(rapidjson::kArrayType);
        for (int i = 0; i < bones; ++i) {
            rapidjson::Value frameArray(rapidjson::kArrayType);
            for (int f = 0; f < frames; ++f) {
                rapidjson::Value frame(rapidjson::kObjectType);
                frame.AddMember("fi", f * 10, allocator);
                // The modulus is taken before the doubling, so x is 0, 2 or 4: frame 1 of movement
                // 1 gets 4. Using the movement here and the bone in the next members makes
                // movements differ from each other and bones differ within one.
                frame.AddMember("x", (f + m) % 3 * 2, allocator);
                frame.AddMember("y", (f + i) % 4, allocator);
                frame.AddMember("kX", 0.2 * ((f + i) % 3), allocator);
                frame.AddMember("kY", 0.2 * ((f + i) % 3), allocator);
                frame.AddMember("cX", 1, allocator);
                frame.AddMember("cY", 1, allocator);
                // Steps through the easing values 0 to 3, so four frames or more use each of them.
                frame.AddMember("twE", f % 4, allocator);
                frame.AddMember("dI", 0, allocator);
                frameArray.PushBack(frame, allocator);
            }
            rapidjson::Value movementBone(rapidjson::kObjectType);
            movementBone.AddMember("name", text(boneName(i)), allocator);
            movementBone.AddMember("dl", 0, allocator);
            movementBone.AddMember("frame_data", frameArray, allocator);
            movementBones.PushBack(movementBone, allocator);
        }
        rapidjson::Value movement(rapidjson::kObjectType);
        movement.AddMember("name", text(numbered("m", m)), allocator);
        movement.AddMember("dr", length, allocator);
        movement.AddMember("to", 6, allocator);
        movement.AddMember("drTW", length, allocator);
        movement.AddMember("lp", true, allocator);
        movement.AddMember("mov_bone_data", movementBones, allocator);
        movementArray.PushBack(movement, allocator);
    }
    rapidjson::Value animation(rapidjson::kObjectType);
    // The same name as the armature's, as the hero and gem pairs have it in the hand-written JSON.
    animation.AddMember("name", "gen", allocator);
    animation.AddMember("mov_data", movementArray, allocator);
    rapidjson::Value animations(rapidjson::kArrayType);
    animations.PushBack(animation, allocator);

    document.AddMember("content_scale", 1, allocator);
    document.AddMember("armature_data", armatures, allocator);
    document.AddMember("animation_data", animations, allocator);
    rapidjson::Value sheets(rapidjson::kArrayType);
    sheets.PushBack("hero.png", allocator);
    document.AddMember("config_file_path", sheets, allocator);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Paints the frames into one image and lists their rectangles in a plist beside it. False means
// that one of the two files could not be written; if the image fails, the plist is not attempted.
bool writeHeroSheet(const std::string& folder) {
    std::error_code ec;
    // With an error code this overload reports failure without throwing, and a folder that already
    // exists is no error. The code is not looked at: the result rests on the file writes below.
    std::filesystem::create_directories(folder, ec);
    // Zero-filled, so every pixel outside the frames stays fully transparent.
    std::vector<uint8_t> rgba(static_cast<size_t>(kSheetWidth) * kSheetHeight * 4, 0);
    ValueMap frames;
    for (const SheetFrame& f : kSheetFrames) {
        for (int row = f.y; row < f.y + f.h; ++row) {
            for (int col = f.x; col < f.x + f.w; ++col) {
                // Rows follow one another at four bytes a pixel: the first pixel of
                // hero/arm_alt.png, at (40, 10), starts at byte (10 * 128 + 40) * 4 = 5280.
                uint8_t* p = &rgba[(static_cast<size_t>(row) * kSheetWidth + col) * 4];
                p[0] = f.colour.r;
                p[1] = f.colour.g;
                p[2] = f.colour.b;
                p[3] = f.colour.a;
            }
        }
        ValueMap frame;
        // The doubled braces are wanted in the output, not an escape: the gem becomes
        // {{80,0},{16,16}}.
        frame["frame"] = Value(formatString("{{%d,%d},{%d,%d}}", f.x, f.y, f.w, f.h));
        frame["rotated"] = Value(false);
        frame["offset"] = Value("{0,0}");
        // The same size as the rectangle, with a zero offset and no rotation: the frames are
        // stored untrimmed.
        frame["sourceSize"] = Value(formatString("{%d,%d}", f.w, f.h));
        frames[f.name] = Value(frame);
    }
    if (!platform::writePNG(folder + "/hero.png", kSheetWidth, kSheetHeight, rgba.data())) return false;
    ValueMap metadata;
    metadata["format"] = Value(2);
    metadata["textureFileName"] = Value("hero.png");
    ValueMap sheet;
    sheet["frames"] = Value(frames);
    sheet["metadata"] = Value(metadata);
    return FileUtils::getInstance()->writeToFile(sheet, folder + "/hero.plist");
}

// The caller names the plist, and the hero JSON expects "spark.plist". The image is always
// spark.png in the same folder, so several particle files there share it.
bool writeSparkParticles(const std::string& folder, const std::string& name) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    constexpr int kSize = 8;
    // All four channels are 255, an opaque white square, so the image brings no tint of its own.
    std::vector<uint8_t> rgba(static_cast<size_t>(kSize) * kSize * 4, 255);
    if (!platform::writePNG(folder + "/spark.png", kSize, kSize, rgba.data())) return false;
    ValueMap map;
    map["maxParticles"] = Value(20);
    map["emitterType"] = Value(0);
    map["duration"] = Value(-1.0f);
    map["particleLifespan"] = Value(0.5f);
    map["angle"] = Value(90.0f);
    map["speed"] = Value(40.0f);
    map["startParticleSize"] = Value(6.0f);
    map["finishParticleSize"] = Value(2.0f);
    map["blendFuncSource"] = Value(770);
    map["blendFuncDestination"] = Value(1);
    map["textureFileName"] = Value("spark.png");
    // Only the start colour is given; the finish colour is left to whatever the reader does with
    // absent keys.
    map["startColorRed"] = Value(1.0f);
    map["startColorGreen"] = Value(1.0f);
    map["startColorBlue"] = Value(0.5f);
    map["startColorAlpha"] = Value(1.0f);
    return FileUtils::getInstance()->writeToFile(map, folder + "/" + name);
}

}  // namespace wren::test
