// The picture's PNG form through libpng, its SVG and PDF forms through cairo.
//
// cairo is loaded at the first SVG or PDF picture, not linked: it brings some twenty libraries (X, fonts,
// compression) whose loading every start of the program paid for, a batch conversion of a few
// milliseconds above all.
#include "backend/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <dlfcn.h>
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

// The cairo functions the documents use, from the library loaded at the first call; nullptr when it
// cannot be loaded (the document then comes out empty, as when cairo fails).
struct Cairo {
    decltype(&::cairo_svg_surface_create_for_stream) svgSurface;
    decltype(&::cairo_pdf_surface_create_for_stream) pdfSurface;
    decltype(&::cairo_pdf_surface_set_metadata) pdfMetadata;
    decltype(&::cairo_surface_status) surfaceStatus;
    decltype(&::cairo_surface_finish) surfaceFinish;
    decltype(&::cairo_surface_destroy) surfaceDestroy;
    decltype(&::cairo_create) create;
    decltype(&::cairo_destroy) destroy;
    decltype(&::cairo_status) status;
    decltype(&::cairo_show_page) showPage;
    decltype(&::cairo_set_source_rgb) setSourceRgb;
    decltype(&::cairo_set_fill_rule) setFillRule;
    decltype(&::cairo_paint) paint;
    decltype(&::cairo_rectangle) rectangle;
    decltype(&::cairo_fill) fill;
};

template <typename F>
bool find(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

const Cairo* cairo() {
    static const Cairo* loaded = []() -> const Cairo* {
        void* lib = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) return nullptr;
        static Cairo c;
        bool ok = find(lib, "cairo_svg_surface_create_for_stream", c.svgSurface) &&
                  find(lib, "cairo_pdf_surface_create_for_stream", c.pdfSurface) &&
                  find(lib, "cairo_pdf_surface_set_metadata", c.pdfMetadata) &&
                  find(lib, "cairo_surface_status", c.surfaceStatus) &&
                  find(lib, "cairo_surface_finish", c.surfaceFinish) &&
                  find(lib, "cairo_surface_destroy", c.surfaceDestroy) &&
                  find(lib, "cairo_create", c.create) && find(lib, "cairo_destroy", c.destroy) &&
                  find(lib, "cairo_status", c.status) && find(lib, "cairo_show_page", c.showPage) &&
                  find(lib, "cairo_set_source_rgb", c.setSourceRgb) &&
                  find(lib, "cairo_set_fill_rule", c.setFillRule) && find(lib, "cairo_paint", c.paint) &&
                  find(lib, "cairo_rectangle", c.rectangle) && find(lib, "cairo_fill", c.fill);
        return ok ? &c : nullptr;
    }();
    return loaded;
}

cairo_status_t appendCairo(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Each row's runs of lit pixels as rectangles of one path, filled at once: shared edges of neighbouring
// runs then leave no seam.
void drawInk(const Cairo& c, cairo_t* cr, const Picture& picture) {
    double h = picture.pixelAspect > 0 ? picture.pixelAspect : 1.0;
    c.setSourceRgb(cr, 1, 1, 1);
    c.paint(cr);
    c.setSourceRgb(cr, 0, 0, 0);
    c.setFillRule(cr, CAIRO_FILL_RULE_WINDING);
    for (int r = 0; r < picture.height; ++r) {
        int x = 0;
        while (x < picture.width) {
            if (!picture.lit(x, r)) {
                ++x;
                continue;
            }
            int start = x;
            while (x < picture.width && picture.lit(x, r)) ++x;
            c.rectangle(cr, start, r * h, x - start, h);
        }
    }
    c.fill(cr);
}

enum class Document { SVG, PDF };

std::vector<uint8_t> encodeDocument(const Picture& picture, Document kind) {
    std::vector<uint8_t> out;
    const Cairo* c = cairo();
    if (c == nullptr || picture.width <= 0 || picture.height <= 0) return out;
    double w = picture.width;
    double h = picture.height * (picture.pixelAspect > 0 ? picture.pixelAspect : 1.0);
    cairo_surface_t* surface = kind == Document::SVG ? c->svgSurface(appendCairo, &out, w, h)
                                                     : c->pdfSurface(appendCairo, &out, w, h);
    if (c->surfaceStatus(surface) == CAIRO_STATUS_SUCCESS) {
        if (kind == Document::PDF) c->pdfMetadata(surface, CAIRO_PDF_METADATA_CREATOR, "Plexo");
        cairo_t* cr = c->create(surface);
        drawInk(*c, cr, picture);
        c->showPage(cr);
        bool ok = c->status(cr) == CAIRO_STATUS_SUCCESS;
        c->destroy(cr);
        c->surfaceFinish(surface);
        if (!ok || c->surfaceStatus(surface) != CAIRO_STATUS_SUCCESS) out.clear();
    } else {
        out.clear();
    }
    c->surfaceDestroy(surface);
    return out;
}

}  // namespace

std::vector<uint8_t> encodeSvg(const Picture& picture) { return encodeDocument(picture, Document::SVG); }
std::vector<uint8_t> encodePdf(const Picture& picture) { return encodeDocument(picture, Document::PDF); }

}  // namespace console
