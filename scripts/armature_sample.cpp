// Writes the program's sample armature: "sample", a figure of four bones (torso, head,
// arm and blade) with its sprite sheet, as sample.ejson, sample.plist and sample.png in
// the given folder; or, given a name and a colour, a one-bone figure of that name whose
// "idle" movement breathes (NAME.ejson, .plist and .png). Built and run by
// make-armature-sample.sh.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sample_sheet.h"

namespace {

// Keep in step with ArmatureScene's colours.
const SheetFrame kFrames[] = {
    {"sample/torso.png", 0, 0, 60, 90, 60, 90, 200},
    {"sample/head.png", 60, 0, 40, 40, 240, 200, 160},
    {"sample/arm.png", 60, 40, 60, 16, 230, 140, 40},
    {"sample/blade.png", 0, 90, 90, 10, 200, 200, 210},
};
// The frames above reach x 119 and y 99, so they fit. writeImage does not clip, so a frame added
// beyond these sizes needs them raised first.
constexpr int kWidth = 128;
constexpr int kHeight = 128;

// Display names match kFrames, while texture_data drops the ".png" and repeats each frame's width
// and height, so a resized frame must change in both. The head and arm hang from the torso and the
// blade from the arm; the head's y of 92 sets it just above the 90-high torso, whose pivot is at
// its base. In "idle" the keys at 59 repeat the values at 0, so the loop closes without a jump.
// "attack" does not loop, moves only the arm and brings it back to 0. Each turn gives kX and kY
// equal size and opposite sign.
const char* const kArmature = R"({
"content_scale": 1,
"armature_data": [
 {"name": "sample", "version": 1.1, "bone_data": [
   {"name": "torso", "x": 0, "y": 0, "z": 0, "cX": 1, "cY": 1,
    "display_data": [{"name": "sample/torso.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "kX": 0, "kY": 0}]}]},
   {"name": "head", "parent": "torso", "x": 0, "y": 92, "z": 1, "cX": 1, "cY": 1,
    "display_data": [{"name": "sample/head.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "kX": 0, "kY": 0}]}]},
   {"name": "arm", "parent": "torso", "x": 20, "y": 70, "z": 2, "cX": 1, "cY": 1,
    "display_data": [{"name": "sample/arm.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "kX": 0, "kY": 0}]}]},
   {"name": "blade", "parent": "arm", "x": 50, "y": 0, "z": 3, "cX": 1, "cY": 1,
    "display_data": [{"name": "sample/blade.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "kX": 0, "kY": 0}]}]}]}
],
"animation_data": [
 {"name": "sample", "mov_data": [
   {"name": "idle", "dr": 60, "to": 10, "drTW": 60, "lp": true, "mov_bone_data": [
     {"name": "torso", "frame_data": [{"fi": 0, "cX": 1, "cY": 1}]},
     {"name": "head", "frame_data": [{"fi": 0, "y": 0, "cX": 1, "cY": 1, "twE": 3}, {"fi": 30, "y": 4, "cX": 1, "cY": 1, "twE": 3},
       {"fi": 59, "y": 0, "cX": 1, "cY": 1}]},
     {"name": "arm", "frame_data": [{"fi": 0, "kX": 0, "kY": 0, "cX": 1, "cY": 1, "twE": 3},
       {"fi": 30, "kX": -0.35, "kY": 0.35, "cX": 1, "cY": 1, "twE": 3}, {"fi": 59, "kX": 0, "kY": 0, "cX": 1, "cY": 1}]},
     {"name": "blade", "frame_data": [{"fi": 0, "cX": 1, "cY": 1}]}]},
   {"name": "attack", "dr": 30, "to": 4, "drTW": 30, "lp": false, "mov_bone_data": [
     {"name": "arm", "frame_data": [{"fi": 0, "kX": -1.2, "kY": 1.2, "cX": 1, "cY": 1, "twE": 8, "evt": "swing"},
       {"fi": 12, "kX": 0.9, "kY": -0.9, "cX": 1, "cY": 1}, {"fi": 29, "kX": 0, "kY": 0, "cX": 1, "cY": 1}]}]}]}
],
"texture_data": [
 {"name": "sample/torso", "width": 60, "height": 90, "pX": 0.5, "pY": 0},
 {"name": "sample/head", "width": 40, "height": 40, "pX": 0.5, "pY": 0},
 {"name": "sample/arm", "width": 60, "height": 16, "pX": 0.1, "pY": 0.5},
 {"name": "sample/blade", "width": 90, "height": 10, "pX": 0, "pY": 0.5}
],
"config_file_path": ["sample.png"]
}
)";

// The sheet starts fully transparent and only the frames' rectangles are painted opaque, so the
// space between them stays clear.
bool writeImage(const std::string& path) {
    std::vector<uint8_t> rgba(static_cast<size_t>(kWidth) * kHeight * 4, 0);
    for (const SheetFrame& f : kFrames) {
        for (int y = f.y; y < f.y + f.h; ++y) {
            for (int x = f.x; x < f.x + f.w; ++x) {
                // Pixels lie row by row, four bytes each: the head's first pixel (60, 0) is at
                // byte 240, the blade's (0, 90) at 90 * 128 * 4 = 46080.
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
                // A darker rim shows each image's outline.
                const bool rim = x == f.x || y == f.y || x == f.x + f.w - 1 || y == f.y + f.h - 1;
                // Integer halving: the torso's 60, 90, 200 becomes 30, 45, 100 on the rim. Alpha
                // stays 255, so the rim is darker but not see-through.
                p[0] = rim ? f.r / 2 : f.r;
                p[1] = rim ? f.g / 2 : f.g;
                p[2] = rim ? f.b / 2 : f.b;
                p[3] = 255;
            }
        }
    }
    return writeRgbaPng(path, kWidth, kHeight, rgba);
}

// A one-bone figure: its body image (60 x 120, pivot at the feet) swells and settles
// over its looping "idle".
std::string figureArmature(const std::string& name) {
    // For the name "guard" this is "guard/body": texture_data uses it as it is, the display name
    // adds ".png", and that longer form must equal the frame name writeFigure puts in the sheet.
    const std::string body = name + "/body";
    // At frame 30 cY is 1.05, so the 120-high body stands 126 high; with pY 0 the growth goes
    // upwards and the feet stay put. The key at 59 returns to 1, where the loop begins again.
    return R"({
"content_scale": 1,
"armature_data": [
 {"name": ")" + name + R"(", "version": 1.1, "bone_data": [
   {"name": "body", "x": 0, "y": 0, "z": 0, "cX": 1, "cY": 1,
    "display_data": [{"name": ")" + body + R"(.png", "displayType": 0, "skin_data": [{"x": 0, "y": 0, "kX": 0, "kY": 0}]}]}]}
],
"animation_data": [
 {"name": ")" + name + R"(", "mov_data": [
   {"name": "idle", "dr": 60, "to": 10, "drTW": 60, "lp": true, "mov_bone_data": [
     {"name": "body", "frame_data": [{"fi": 0, "cX": 1, "cY": 1, "twE": 3}, {"fi": 30, "cX": 1, "cY": 1.05, "twE": 3},
       {"fi": 59, "cX": 1, "cY": 1}]}]}]}
],
"texture_data": [
 {"name": ")" + body + R"(", "width": 60, "height": 120, "pX": 0.5, "pY": 0}
],
"config_file_path": [")" + name + R"(.png"]
}
)";
}

// Builds the figure's three files from one name, which ties them together: the plist and the
// armature both refer to NAME.png. The result is the program's exit status, 0 when all are written
// and 1 otherwise.
int writeFigure(const std::string& folder, const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    const std::string frame = name + "/body.png";
    const SheetFrame frames[] = {{frame.c_str(), 0, 0, 60, 120, r, g, b}};
    // A 64 by 128 sheet leaves 4 clear columns and 8 clear rows beside the 60 by 120 body. The
    // width 64 appears again in the pixel index and in the PNG call, and all must agree or the
    // rows shear.
    std::vector<uint8_t> rgba(64 * 128 * 4, 0);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 60; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * 64 + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    }
    // The chain stops at the first failed write, so files written before it stay in the folder.
    if (!writeTextFile(folder + "/" + name + ".ejson", figureArmature(name)) ||
        !writeTextFile(folder + "/" + name + ".plist", sheetPlist(frames, name + ".png")) ||
        !writeRgbaPng(folder + "/" + name + ".png", 64, 128, rgba)) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// The argument count, which includes the program's own name, picks the mode: 6 writes a single
// figure, 2 the four-bone sample. Any other count prints the usage and returns 2, apart from the 1
// that means a failed write.
int main(int argc, char** argv) {
    if (argc == 6) {
        // The cast keeps the low eight bits, so 300 becomes 44; atoi gives 0 for text that does
        // not start with a number.
        const auto channel = [](const char* text) { return static_cast<uint8_t>(std::atoi(text)); };
        return writeFigure(argv[1], argv[2], channel(argv[3]), channel(argv[4]), channel(argv[5]));
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER [NAME R G B]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    // The image's name must match in three places: the file written here, the plist's reference
    // and config_file_path in kArmature.
    if (!writeTextFile(folder + "/sample.ejson", kArmature) ||
        !writeTextFile(folder + "/sample.plist", sheetPlist(kFrames, "sample.png")) ||
        !writeImage(folder + "/sample.png")) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
