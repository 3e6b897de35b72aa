// The picture's PNG form through libpng, its SVG and PDF forms through cairo.
#include "backend/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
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

namespace {

cairo_status_t appendCairo(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Each row's runs of lit pixels as rectangles of one path, filled at once: shared edges of neighbouring
// runs then leave no seam.
void drawInk(cairo_t* cr, const Picture& picture) {
    double h = picture.pixelAspect > 0 ? picture.pixelAspect : 1.0;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (int r = 0; r < picture.height; ++r) {
        int x = 0;
        while (x < picture.width) {
            if (!picture.lit(x, r)) {
                ++x;
                continue;
            }
            int start = x;
            while (x < picture.width && picture.lit(x, r)) ++x;
            cairo_rectangle(cr, start, r * h, x - start, h);
        }
    }
    cairo_fill(cr);
}

enum class Document { SVG, PDF };

std::vector<uint8_t> encodeDocument(const Picture& picture, Document kind) {
    std::vector<uint8_t> out;
    if (picture.width <= 0 || picture.height <= 0) return out;
    double w = picture.width;
    double h = picture.height * (picture.pixelAspect > 0 ? picture.pixelAspect : 1.0);
    cairo_surface_t* surface = kind == Document::SVG ? cairo_svg_surface_create_for_stream(appendCairo, &out, w, h)
                                                     : cairo_pdf_surface_create_for_stream(appendCairo, &out, w, h);
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        if (kind == Document::PDF) cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Plexo");
        cairo_t* cr = cairo_create(surface);
        drawInk(cr, picture);
        cairo_show_page(cr);
        bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_finish(surface);
        if (!ok || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) out.clear();
    } else {
        out.clear();
    }
    cairo_surface_destroy(surface);
    return out;
}

}  // namespace

std::vector<uint8_t> encodeSvg(const Picture& picture) { return encodeDocument(picture, Document::SVG); }
std::vector<uint8_t> encodePdf(const Picture& picture) { return encodeDocument(picture, Document::PDF); }

}  // namespace console
