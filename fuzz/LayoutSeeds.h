/*
 * Sets up one temporary folder per process for fuzz input and builds a JSON layout to start
 * mutation from. The first call to scratchLayoutFile makes the folder, points the Linux file layer
 * at it and registers its removal; later calls just return the stored path. It creates no file at
 * that path, so the caller writes the input there before loading it. layoutSeed touches no disk
 * and keeps no state.
 */
#pragma once

// What the layout readers' fuzz targets share: a layout of many widget kinds with a
// timeline as their seed, and the scratch bundle their input is written into.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "wren/platform/linux/FileUtilsLinux.h"

namespace skyfort::fuzz {

// `name` in a bundle folder of this process's own (removed at exit), which becomes the
// bundle and writable folder, so that the readers find the input as a layout file.
inline const std::string& scratchLayoutFile(const char* name) {
    // Declared ahead of `path` because the initializer below fills it. It is static so that the
    // exit handler can still read it.
    static std::string root;
    // Initialized once, so only the first call's `name` counts: after "a.json", a call with
    // "b.json" still returns the path ending in "a.json".
    static const std::string path = [name] {
        // A writable array, since mkdtemp replaces the six X's in place.
        char folder[] = "/tmp/skyfort-layout-fuzz-XXXXXX";
        if (mkdtemp(folder)) root = folder;
        // Registered after `root` is constructed, so it runs before that string is destroyed. The
        // lambda captures nothing because atexit takes a plain function pointer.
        std::atexit([] {
            std::error_code ignored;
            // The error_code overload reports failure without throwing; an exception leaving an
            // exit handler would terminate the process.
            if (!root.empty()) std::filesystem::remove_all(root, ignored);
        });
        wren::FileUtilsLinux::setBundleRoot(root);
        // Inside the bundle folder, so the one recursive removal covers both.
        wren::FileUtilsLinux::setWritableFolder(root + "/writable");
        return root + "/" + name;
    }();
    return path;
}

// `version` is pasted in unescaped, so it must hold no quotes or backslashes. Some values are odd
// on purpose of coverage: colours of 300 and -1 fall outside a byte, a direction is 2.9, and the
// second frame omits keys the first one has, such as scalex and colorg.
inline std::string layoutSeed(const std::string& version = "1.2.0.0") {
    return R"({"version":")" + version + R"(","designWidth":480,"designHeight":320,"textures":["sheet.plist"],
"widgetTree":{"classname":"Panel","options":{"name":"root","colorType":2,"bgColorR":300,"vectorX":1,
  "layoutParameter":{"type":1,"gravity":2,"marginLeft":3},"backGroundScale9Enable":true,"clipAble":true,
  "backGroundImageData":{"path":"bg.png","plist":"","resourceType":0}},
 "children":[
  {"classname":"Button","options":{"name":"b","x":10,"y":20,"scale9Enable":true,"scale9Width":30,"scale9Height":20,
    "capInsetsX":1,"normalData":{"path":"n.png","plist":"","resourceType":0},
    "pressedData":{"path":"p","plist":"","resourceType":1},"text":"OK","textColorR":-1,"fontSize":12},
   "children":[{"classname":"ImageView","options":{"name":"i","positionType":1,"positionPercentX":0.5,
     "scale9Enable":true,"fileNameData":{"path":"i.png","plist":"","resourceType":0}}}]},
  {"classname":"CheckBox","options":{"name":"c","backGroundBoxData":{"path":"c.png","plist":"","resourceType":0}}},
  {"classname":"Slider","options":{"name":"s","percent":40,"scale9Enable":true,"length":100,
    "barFileNameData":{"path":"bar.png","plist":"","resourceType":0}}},
  {"classname":"LoadingBar","options":{"name":"l","percent":50,"direction":1,
    "textureData":{"path":"bar.png","plist":"","resourceType":0}}},
  {"classname":"Label","options":{"name":"t","text":"hello","fontSize":20,"areaWidth":100,"areaHeight":30,
    "hAlignment":1}},
  {"classname":"TextField","options":{"name":"f","placeHolder":"type","maxLengthEnable":true,"maxLength":4,
    "passwordEnable":true}},
  {"classname":"LabelAtlas","options":{"name":"a","stringValue":"123","startCharMap":"0",
    "charMapFileData":{"path":"digits.png","plist":"","resourceType":0}}},
  {"classname":"LabelBMFont","options":{"name":"m","text":"x","fileNameData":{"path":"f.fnt","plist":"","resourceType":0}}},
  {"classname":"ScrollView","options":{"name":"v","innerWidth":500,"direction":2.9,"bounceEnable":true},
   "children":[{"classname":"Panel","options":{"name":"in_scroll"}}]},
  {"classname":"ListView","options":{"name":"lv","gravity":1,"itemMargin":4},
   "children":[{"classname":"Button","options":{"name":"item"}}]},
  {"classname":"PageView","options":{"name":"pv"},"children":[{"classname":"Panel","options":{"name":"page"}}]},
  {"classname":"DragPanel","options":{"name":"old"}}
 ]},
"animation":{"actionlist":[{"name":"t","loop":true,"unittime":0.1,"actionnodelist":[{"ActionTag":0,
  "actionframelist":[{"frameid":0,"tweenType":-1,"tweenParameter":[0.1,0.2],"positionx":1,"positiony":2,
    "scalex":1,"scaley":1,"rotation":0,"opacity":255,"colorr":1,"colorg":2,"colorb":3},
   {"frameid":10,"tweenType":30,"positionx":5,"positiony":5,"rotation":90,"opacity":0,"colorr":200}]}]}]}})";
}

}  // namespace skyfort::fuzz
