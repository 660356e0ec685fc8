/*
 * Assembles the JSON text of a widget tree purely by joining strings, with no JSON library to
 * check the result. The inner loop builds one panel's children, the outer loop wraps them in a
 * panel, and the end puts the panels under the root. Commas and closing brackets are therefore
 * kept right by hand at each level.
 */
#pragma once

#include <string>

namespace bench {

// The path goes in unescaped, so it must hold no quote or backslash.
inline std::string screenResource(const char* path) { return std::string(R"({"path":")") + path + R"(","plist":"","resourceType":0})"; }

// A screen of 200 widgets: a root panel, 9 panels of 21 widgets each (images,
// buttons, bars, texts, check boxes, sliders) and one more image, naming the images
// "img.png" and "bar.png" beside the layout file.
inline std::string screenLayoutText() {
    std::string panels;
    // Runs on across panels, so names and tags stay unique: panel 1 starts at w21 and the last is
    // w188.
    int n = 0;
    for (int p = 0; p < 9; ++p) {
        std::string children;
        for (int i = 0; i < 21; ++i, ++n) {
            // Has no comma at either end; each case adds its own before the next field.
            const std::string common = R"("name":"w)" + std::to_string(n) + R"(","x":)" + std::to_string(i * 40) +
                                       R"(,"y":)" + std::to_string(p * 60) + R"(,"tag":)" + std::to_string(n);
            std::string widget;
            // With 21 children, kinds 0 to 2 come four times in a panel and kinds 3 to 5 three
            // times.
            switch (i % 6) {
            case 0: widget = R"({"classname":"ImageView","options":{)" + common + R"(,"fileNameData":)" + screenResource("img.png") + "}}"; break;
            case 1: widget = R"({"classname":"Button","options":{)" + common + R"(,"text":"OK","fontSize":16,"normalData":)" + screenResource("img.png") + R"(,"pressedData":)" + screenResource("bar.png") + "}}"; break;
            case 2: widget = R"({"classname":"LoadingBar","options":{)" + common + R"(,"percent":40,"textureData":)" + screenResource("bar.png") + "}}"; break;
            case 3: widget = R"({"classname":"Label","options":{)" + common + R"(,"text":"label","fontSize":18}})"; break;
            case 4: widget = R"({"classname":"CheckBox","options":{)" + common + R"(,"backGroundBoxData":)" + screenResource("img.png") + R"(,"frontCrossData":)" + screenResource("bar.png") + "}}"; break;
            default: widget = R"({"classname":"Slider","options":{)" + common + R"(,"percent":30,"barFileNameData":)" + screenResource("bar.png") + R"(,"ballNormalData":)" + screenResource("img.png") + "}}"; break;
            }
            children += (i ? "," : "") + widget;
        }
        panels += std::string(p ? "," : "") + R"({"classname":"Panel","options":{"name":"p)" + std::to_string(p) +
                  R"(","width":900,"height":60,"colorType":1,"bgColorR":40},"children":[)" + children + "]}";
    }
    // The leading comma is fixed because panels always come before this image.
    panels += R"(,{"classname":"ImageView","options":{"name":"last","fileNameData":)" + screenResource("img.png") + "}}";
    return R"({"version":"1.2.0.0","designWidth":960,"designHeight":640,"widgetTree":{"classname":"Panel",)"
           R"("options":{"name":"root"},"children":[)" +
           panels + "]}}";
}

}  // namespace bench
