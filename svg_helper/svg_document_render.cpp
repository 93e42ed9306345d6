/*
 * Draws an SVG held in memory through librsvg onto a transparent cairo surface and returns it as
 * straight-alpha RGBA. The size check and the refusal of external XML resources run before librsvg
 * parses anything; the loaded handle then goes to the drawing step, which copies the pixels out.
 * Library objects sit in owning pointers, so a throw at any step releases them. Failures leave as
 * ImageError, or as its subtype SvgTooComplexError when the surface cannot be made.
 */
#include "svg_helper/svg_document_render.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <memory>
#include <string>

#include "imaging/svg_limits.h"
#include "platform/message_text.h"
#include "svg_helper/xml_resources.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

template <typename T>
struct GObjectUnref {
    void operator()(T* object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref<T>>;

struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// librsvg passes libxml2's messages on as they are, line break included.
std::string take_message(GError* err) {
    // Takes ownership of the error: the text is copied out before the free, and a null error or an
    // empty message gives the fallback text.
    std::string msg = err && err->message ? one_line_text(err->message) : std::string();
    if (err) g_error_free(err);
    return msg.empty() ? "erreur inconnue" : msg;
}

// Renders on transparency, then un-premultiplies cairo's pixels.
Image render(RsvgHandle* handle, int width, int height) {
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo reports a failed creation through the status of a non-null surface, so a null test
    // would miss it.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw SvgTooComplexError("mémoire insuffisante pour le rendu SVG");
    {
        // The inner scope ends the context before the surface is flushed and its pixels are read.
        std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
        const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        GError* err = nullptr;
        if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &err)) throw ImageError("SVG refusé (" + take_message(err) + ")");
    }
    cairo_surface_flush(surface.get());
    Image img(width, height);
    const unsigned char* base = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may exceed width * 4. Each pixel is a native-endian word with
        // alpha on top, so the shifts below hold on either byte order.
        const auto* s = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(y) * stride);
        std::uint8_t* d = img.row(y);
        for (int x = 0; x < width; ++x, d += 4) {
            const std::uint32_t p = s[x];
            const std::uint32_t a = p >> 24;
            // Avoids dividing by zero; the pixel keeps the transparent value a new Image starts
            // with.
            if (a == 0) continue;
            const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Adding a / 2 rounds to nearest: red 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            d[0] = static_cast<std::uint8_t>((r * 255 + a / 2) / a);
            d[1] = static_cast<std::uint8_t>((g * 255 + a / 2) / a);
            d[2] = static_cast<std::uint8_t>((b * 255 + a / 2) / a);
            d[3] = static_cast<std::uint8_t>(a);
        }
    }
    return img;
}

}  // namespace

Image render_svg_document(std::string_view document, int width, int height, const fs::path& base_file) {
    check_svg_render_size(width, height);
    refuse_external_xml_resources();
    // With no destroy function the stream borrows the bytes, so the document must outlive the
    // load.
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(document.data(), static_cast<gssize>(document.size()), nullptr));
    GObjectPtr<GFile> base(base_file.empty() ? nullptr : g_file_new_for_path(base_file.c_str()));
    GError* err = nullptr;
    GObjectPtr<RsvgHandle> handle(rsvg_handle_new_from_stream_sync(stream.get(), base.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &err));
    if (!handle) throw ImageError("SVG refusé (" + take_message(err) + ")");
    return render(handle.get(), width, height);
}

}  // namespace elvarin
