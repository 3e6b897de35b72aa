// The picture's PNG form, through libpng.
#include "backend/picture.h"

#include <png.h>

#include <csetjmp>

namespace console {

namespace {

void appendData(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// One output row of the enlarged picture, from one row of the picture.
void scaleRow(const Picture& picture, int row, int scale, bool invert, std::vector<uint8_t>& out) {
    std::fill(out.begin(), out.end(), 0);
    const uint8_t* in = picture.bits.data() + size_t(row) * size_t(picture.rowBytes());
    int outX = 0;
    for (int x = 0; x < picture.width; ++x) {
        bool on = ((in[x / 8] >> (7 - x % 8)) & 1) != invert;
        for (int k = 0; k < scale; ++k, ++outX)
            if (on) out[size_t(outX / 8)] |= uint8_t(0x80 >> (outX % 8));
    }
}

}  // namespace

std::vector<uint8_t> encodePng(const Picture& picture, int scale, bool inkIsDark) {
    std::vector<uint8_t> out;
    if (scale < 1) scale = 1;
    if (picture.width <= 0 || picture.height <= 0) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) return out;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    int width = picture.width * scale;
    std::vector<uint8_t> row(size_t((width + 7) / 8));
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return out;
    }
    png_set_write_fn(png, &out, appendData, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(picture.height * scale), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Grey level 1 is white: a lit pixel is 1 on the screen and 0 on paper.
    for (int r = 0; r < picture.height; ++r) {
        scaleRow(picture, r, scale, inkIsDark, row);
        for (int k = 0; k < scale; ++k) png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace console
