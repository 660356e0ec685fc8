// Draws the director's frame-rate digits: the characters '.' to '9' in DejaVu Sans Mono,
// white, one 12 x 32 cell each, side by side, as an RGBA PNG. Built and run by
// make-stats-digits.sh.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cstdio>
#include <vector>

// Renders each character through FreeType into one shared pixel buffer, then hands the whole
// buffer to libpng in a single write. A character's cell follows from its code alone, so a reader
// can find it as (c - '.') * 12 pixels from the left. Wrong usage returns 2, a font or write
// failure 1.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FONT.ttf OUT.png\n", argv[0]);
        return 2;
    }
    constexpr int kCellWidth = 12, kCellHeight = 32, kFirst = '.', kLast = '9';
    constexpr int kCells = kLast - kFirst + 1;
    constexpr int kWidth = kCellWidth * kCells;
    FT_Library library;
    FT_Face face;
    // A width of 0 means the same as the height, 20 pixels.
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) || FT_Set_Pixel_Sizes(face, 0, 20)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kCellHeight * 4, 0);
    // The digits' own height, centred in the cell.
    const int baseline = (kCellHeight + 14) / 2;
    for (int c = kFirst; c <= kLast; ++c) {
        // A character that fails to load leaves its cell transparent; the others keep their
        // places.
        if (FT_Load_Char(face, static_cast<FT_ULong>(c), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        const int cell = (c - kFirst) * kCellWidth;
        // The advance is in 1/64 pixel, hence the shift.
        const int left = cell + (kCellWidth - static_cast<int>(slot->advance.x >> 6)) / 2 + slot->bitmap_left;
        const int top = baseline - slot->bitmap_top;
        for (unsigned row = 0; row < slot->bitmap.rows; ++row) {
            for (unsigned col = 0; col < slot->bitmap.width; ++col) {
                const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                // Clipping keeps a wide glyph out of its neighbours' cells and the index inside
                // the buffer.
                if (x < cell || x >= cell + kCellWidth || y < 0 || y >= kCellHeight) continue;
                unsigned char* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
                p[0] = p[1] = p[2] = 255;
                // Coverage becomes alpha; rows are pitch bytes apart, which can differ from the
                // width.
                p[3] = slot->bitmap.buffer[row * slot->bitmap.pitch + col];
            }
        }
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kCellHeight;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, argv[2], 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
