// What the sample generators share: files of text, and sprite sheets of flat-coloured
// frames (their property list and their image).
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Turns a table of named rectangles into a sprite sheet's property list and writes text and RGBA
// pixels to disk. The list takes names and rectangles but no colours, so the pixels must be
// painted from the same table for the two to agree. Names are borrowed pointers that must outlive
// the frame.
struct SheetFrame {
    const char* name;
    int x, y, w, h;
    uint8_t r, g, b;
};

// Makes the folders on the way.
inline bool writeTextFile(const std::filesystem::path& path, const std::string& text) {
    // Collects a folder error instead of throwing; the stream then fails to open and the result is
    // false.
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

// The sheet's property list (format 2) naming its image file.
template <size_t N>
std::string sheetPlist(const SheetFrame (&frames)[N], const std::string& textureFile) {
    std::string list;
    for (const SheetFrame& f : frames) {
        // A frame at 70,2 sized 256 x 64 gives {{70,2},{256,64}}.
        const std::string rect = "{{" + std::to_string(f.x) + "," + std::to_string(f.y) + "},{" + std::to_string(f.w) +
                                 "," + std::to_string(f.h) + "}}";
        const std::string size = "{" + std::to_string(f.w) + "," + std::to_string(f.h) + "}";
        // The name goes in unescaped, so it must hold no XML markup characters.
        list += "  <key>" + std::string(f.name) + "</key>\n  <dict>\n   <key>frame</key><string>" + rect +
                "</string>\n   <key>offset</key><string>{0,0}</string>\n   <key>rotated</key><false/>\n"
                "   <key>sourceSize</key><string>" + size + "</string>\n  </dict>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n <key>frames</key>\n <dict>\n" + list +
           " </dict>\n <key>metadata</key>\n <dict>\n  <key>format</key><integer>2</integer>\n"
           "  <key>textureFileName</key><string>" + textureFile + "</string>\n </dict>\n</dict>\n</plist>\n";
}

inline bool writeRgbaPng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 means tightly packed rows, so rgba must hold width * height * 4 bytes:
    // 32768 for 128 x 64.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}
