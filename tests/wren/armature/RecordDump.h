/*
 * Writes the armatures, animations and textures of a data manager as one text, so that two loads
 * can be compared with a single string comparison. dumpRecords walks the three tables in turn and
 * calls dumpPose for the position, skew and scale of bones, sprite skins and frames. A field that
 * is not written here cannot make a comparison fail, so a new record field needs a place in the
 * text.
 */
#pragma once

#include <sstream>
#include <string>

#include "wren/armature/ArmatureDataManager.h"
#include "wren/armature/Datas.h"

namespace wren::test {

// Everything the data manager holds, as text, so that two decodings of one content
// compare in one assertion that shows where they part.
inline void dumpPose(std::ostream& out, const wrenkit::BaseData& d) {
    // Numbers go out with the stream's default six significant digits, so 0.1234567 and 0.1234568
    // look alike. Zero and negative zero, on the other hand, print as different text.
    out << " pos(" << d.x << "," << d.y << ") z" << d.zOrder << " skew(" << d.skewX << "," << d.skewY << ") scale("
        << d.scaleX << "," << d.scaleY << ") turn" << d.tweenRotate;
    // Channel values appear only while the colour is in use; a difference in unused channels stays
    // out of the text.
    if (d.isUseColorInfo) out << " argb(" << d.a << "," << d.r << "," << d.g << "," << d.b << ")";
}

inline std::string dumpRecords(const wrenkit::ArmatureDataManager& manager) {
    std::ostringstream out;
    // Entries are written in the order the table yields them, so two dumps match only if that
    // order matches too.
    for (const auto& [id, armature] : manager.getArmatureDatas().entries()) {
        out << "armature " << id << " '" << armature->name << "' v" << armature->dataVersion << "\n";
        for (const auto& [name, bone] : armature->boneDataDic.entries()) {
            out << " bone " << name << " parent '" << bone->parentName << "'";
            dumpPose(out, *bone);
            out << "\n";
            for (const wrenkit::DisplayData* display : bone->displayDataList) {
                out << "  display " << display->displayType << " '" << display->displayName << "'";
                // Only sprite displays have a skin pose. For other kinds the cast gives null and
                // the line ends after the name.
                if (auto* sprite = dynamic_cast<const wrenkit::SpriteDisplayData*>(display)) dumpPose(out, sprite->skinData);
                out << "\n";
            }
        }
    }
    for (const auto& [id, animation] : manager.getAnimationDatas().entries()) {
        out << "animation " << id << " '" << animation->name << "'";
        // The name list is written apart from the movement table below, so a change in its order
        // shows as well.
        for (const std::string& name : animation->movementNames) out << " " << name;
        out << "\n";
        for (const auto& [name, movement] : animation->movementDataDic.entries()) {
            out << " movement " << name << " dr" << movement->duration << " sc" << movement->scale << " to"
                << movement->durationTo << " tw" << movement->durationTween << " lp" << movement->loop << " e"
                << movement->tweenEasing << "\n";
            for (const auto& [boneName, track] : movement->movBoneDataDic.entries()) {
                out << "  track " << boneName << " dl" << track->delay << " sc" << track->scale << " dr" << track->duration
                    << "\n";
                for (const wrenkit::FrameData* f : track->frameList) {
                    out << "   frame fi" << f->frameIndex << " dr" << f->duration << " e" << f->tweenEasing << "[";
                    // Reads just the counted parameters; with a count of 0 the brackets stay
                    // empty.
                    for (int i = 0; i < f->easingParamCount; ++i) out << f->easingParams[i] << ",";
                    out << "] tw" << f->isTween << " dI" << f->displayIndex << " bd" << f->blendFunc.src << "/"
                        << f->blendFunc.dst << " evt'" << f->eventName << "' mov'" << f->movementName << "'";
                    dumpPose(out, *f);
                    out << "\n";
                }
            }
        }
    }
    for (const auto& [id, texture] : manager.getTextureDatas().entries()) {
        out << "texture " << id << " " << texture->width << "x" << texture->height << " pivot(" << texture->pivotX << ","
            << texture->pivotY << ")";
        for (const wrenkit::ContourData* contour : texture->contourDataList) {
            out << " [";
            // Vertices keep their stored order, so a reversed contour gives a different text.
            for (const Vec2& v : contour->vertexList) out << "(" << v.x << "," << v.y << ")";
            out << "]";
        }
        out << "\n";
    }
    return out.str();
}

}  // namespace wren::test
