// PNG decoding of a 1024 x 1024 RGBA image through the engine's Image, against a plain
// libpng read of the same file: the difference is the engine's own overhead (file read,
// format detection, premultiplying the alpha).

#include "bench/BenchPicture.h"
#include "tests/wren/platform/ImageFixtures.h"
#include "wren/platform/Image.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 1024;

// One file for the whole run, written on first use and removed at exit. Written here
// rather than with the test fixtures, so the benchmark builds without the test suite.
struct PictureFile {
    std::string path;
    PictureFile() {
        const wren::test::Bytes png = wren::test::makeRgbaPng(kSize, kSize, bench::makePicture(kSize));
        path = (std::filesystem::temp_directory_path() /
                ("png_decode_bench_" + std::to_string(::getpid()) + ".png")).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    std::streamsize(png.size()));
    }
    ~PictureFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

const std::string& pictureFile() {
    static const PictureFile file;
    return file.path;
}

void BM_ImageDecode(benchmark::State& state) {
    const std::string& path = pictureFile();
    for (auto _ : state) {
        auto* image = new wren::Image();
        if (!image->initWithImageFile(path)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image->getData());
        image->release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_ImageDecode)->Unit(benchmark::kMillisecond);

// The same file read with libpng alone: rows straight into one buffer, no premultiply.
bool plainLibpngRead(const std::string& path, std::vector<unsigned char>& pixels) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No object with a destructor may live across the library's error jump.
    png_bytep* volatile rows = nullptr;
    if (setjmp(png_jmpbuf(png))) {
        std::free(rows);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * height);
    rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    for (png_uint_32 i = 0; i < height; ++i) rows[i] = pixels.data() + i * rowBytes;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    std::free(rows);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

void BM_PlainLibpng(benchmark::State& state) {
    const std::string& path = pictureFile();
    std::vector<unsigned char> pixels;
    for (auto _ : state) {
        if (!plainLibpngRead(path, pixels)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_PlainLibpng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
