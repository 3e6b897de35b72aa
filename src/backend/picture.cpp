// The picture's PNG form through libpng, its SVG and PDF forms through cairo.
//
// Both libraries are loaded at their first picture, not linked (base/shared_library.h): cairo brings some
// twenty libraries (X, fonts, compression), and neither is needed by a run that shows or prints no graph.
#include "backend/picture.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <png.h>

#include <csetjmp>

#include "base/shared_library.h"

namespace console {

namespace {

// The libpng functions the images use, from the library loaded at the first image; nullptr when it
// cannot be loaded.
struct Png {
    decltype(&::png_create_write_struct) createWriteStruct;
    decltype(&::png_create_info_struct) createInfoStruct;
    decltype(&::png_destroy_write_struct) destroyWriteStruct;
    decltype(&::png_set_longjmp_fn) setLongjmpFn;
    decltype(&::png_set_write_fn) setWriteFn;
    decltype(&::png_get_io_ptr) getIoPtr;
    decltype(&::png_set_IHDR) setIhdr;
    decltype(&::png_write_info) writeInfo;
    decltype(&::png_write_row) writeRow;
    decltype(&::png_write_end) writeEnd;
};

const Png* png() {
    static const Png* loaded = []() -> const Png* {
        void* lib = shared_library::open("libpng16.so.16");
        static Png p;
        using shared_library::find;
        bool ok = find(lib, "png_create_write_struct", p.createWriteStruct) &&
                  find(lib, "png_create_info_struct", p.createInfoStruct) &&
                  find(lib, "png_destroy_write_struct", p.destroyWriteStruct) &&
                  find(lib, "png_set_longjmp_fn", p.setLongjmpFn) && find(lib, "png_set_write_fn", p.setWriteFn) &&
                  find(lib, "png_get_io_ptr", p.getIoPtr) && find(lib, "png_set_IHDR", p.setIhdr) &&
                  find(lib, "png_write_info", p.writeInfo) && find(lib, "png_write_row", p.writeRow) &&
                  find(lib, "png_write_end", p.writeEnd);
        return ok ? &p : nullptr;
    }();
    return loaded;
}

void appendData(png_structp image, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png()->getIoPtr(image));
    out->insert(out->end(), data, data + length);
}

void noFlush(png_structp) {}

// One output row of the enlarged picture, from one row of the picture.
void scaleRow(const Picture& picture, int row, int scale, bool invert, std::vector<uint8_t>& out) {
    const uint8_t* in = picture.bits.data() + size_t(row) * size_t(picture.rowBytes());
    if (scale == 1) {
        // The row's bytes as they are (flipped when inverted), the bits past the last pixel clear.
        const uint8_t flip = invert ? 0xFF : 0x00;
        const size_t n = size_t(picture.rowBytes());
        for (size_t i = 0; i < n; ++i) out[i] = uint8_t(in[i] ^ flip);
        if (picture.width % 8 != 0) out[n - 1] &= uint8_t(0xFF << (8 - picture.width % 8));
        return;
    }
    std::fill(out.begin(), out.end(), 0);
    int outX = 0;
    for (int x = 0; x < picture.width; ++x) {
        bool on = ((in[x / 8] >> (7 - x % 8)) & 1) != invert;
        for (int k = 0; k < scale; ++k, ++outX)
            if (on) out[size_t(outX / 8)] |= uint8_t(0x80 >> (outX % 8));
    }
}

}  // namespace

std::vector<uint8_t> greyPng(int width, int height, int bitDepth, const std::function<const uint8_t*(int)>& row) {
    std::vector<uint8_t> out;
    const Png* p = png();
    if (p == nullptr || width <= 0 || height <= 0) return out;
    png_structp image = p->createWriteStruct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (image == nullptr) return out;
    png_infop info = p->createInfoStruct(image);
    // png_jmpbuf, through the library loaded.
    if (info == nullptr || setjmp(*p->setLongjmpFn(image, longjmp, sizeof(jmp_buf)))) {
        p->destroyWriteStruct(&image, info ? &info : nullptr);
        out.clear();
        return out;
    }
    p->setWriteFn(image, &out, appendData, noFlush);
    p->setIhdr(image, info, png_uint_32(width), png_uint_32(height), bitDepth, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    p->writeInfo(image, info);
    for (int r = 0; r < height; ++r) p->writeRow(image, row(r));
    p->writeEnd(image, info);
    p->destroyWriteStruct(&image, &info);
    return out;
}

std::vector<uint8_t> encodePng(const Picture& picture, int scale, bool inkIsDark) {
    if (scale < 1) scale = 1;
    if (picture.width <= 0 || picture.height <= 0) return {};
    int width = picture.width * scale;
    std::vector<uint8_t> row(size_t((width + 7) / 8));
    // Grey level 1 is white: a lit pixel is 1 on the screen and 0 on paper. Each row of the picture is
    // enlarged once and written scale times.
    return greyPng(width, picture.height * scale, 1, [&](int r) -> const uint8_t* {
        if (r % scale == 0) scaleRow(picture, r / scale, scale, inkIsDark, row);
        return row.data();
    });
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

const Cairo* cairo() {
    static const Cairo* loaded = []() -> const Cairo* {
        void* lib = shared_library::open("libcairo.so.2");
        static Cairo c;
        using shared_library::find;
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
