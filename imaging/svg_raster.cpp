// SVG through librsvg onto a cairo surface of exactly the size asked for.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <memory>
#include <string>

#include "imaging/codec.h"
#include "imaging/codec_p.h"
#include "platform/files.h"

namespace elvarin {

namespace {

struct GObjectUnref {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
};
using HandlePtr = std::unique_ptr<RsvgHandle, GObjectUnref>;

struct SurfaceDestroy {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDestroy {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

std::string take_message(GError* err) {
    std::string msg = err && err->message ? err->message : "erreur inconnue";
    if (err) g_error_free(err);
    return msg;
}

// Renders the document fitted into width × height (librsvg keeps its aspect
// ratio and centres it) on transparency, then un-premultiplies cairo's pixels.
Image render(RsvgHandle* handle, int width, int height) {
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw ImageError("mémoire insuffisante pour le rendu SVG");
    {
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
        const auto* s = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(y) * stride);
        std::uint8_t* d = img.row(y);
        for (int x = 0; x < width; ++x, d += 4) {
            const std::uint32_t p = s[x];
            const std::uint32_t a = p >> 24;
            if (a == 0) continue;
            const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            d[0] = static_cast<std::uint8_t>((r * 255 + a / 2) / a);
            d[1] = static_cast<std::uint8_t>((g * 255 + a / 2) / a);
            d[2] = static_cast<std::uint8_t>((b * 255 + a / 2) / a);
            d[3] = static_cast<std::uint8_t>(a);
        }
    }
    return img;
}

void check_size(int width, int height) {
    if (width < 1 || height < 1 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MAX_DECODE_PIXELS)
        throw ImageError("taille de rendu SVG invalide : " + std::to_string(width) + " × " + std::to_string(height));
}

}  // namespace

bool svg_available() {
    static const bool available = [] {
        static const char TINY[] =
            "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
            "<rect width='4' height='4' fill='#ff0000'/></svg>";
        GError* err = nullptr;
        HandlePtr handle(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(TINY), sizeof TINY - 1, &err));
        if (!handle) {
            if (err) g_error_free(err);
            return false;
        }
        try {
            const Image img = render(handle.get(), 4, 4);
            return img.pixel(1, 1) == Rgba{255, 0, 0, 255};
        } catch (const std::exception&) {
            return false;
        }
    }();
    return available;
}

Image rasterize_svg(const std::filesystem::path& path, int width, int height) {
    check_size(width, height);
    const std::string name = path_to_utf8(path.filename());
    const std::string bytes = detail::read_picture_file(path);
    if (bytes.empty()) throw ImageError("Impossible de lire l'image " + name + " : fichier vide", ImageFault::empty, name);
    GError* err = nullptr;
    // The file itself stays the base of relative references, as when librsvg opens it.
    std::unique_ptr<GFile, void (*)(gpointer)> base(g_file_new_for_path(path.c_str()), g_object_unref);
    std::unique_ptr<GInputStream, void (*)(gpointer)> stream(
        g_memory_input_stream_new_from_data(bytes.data(), static_cast<gssize>(bytes.size()), nullptr), g_object_unref);
    HandlePtr handle(rsvg_handle_new_from_stream_sync(stream.get(), base.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &err));
    if (!handle)
        throw ImageError("Impossible de lire l'image " + name + " : SVG refusé (" + take_message(err) + ")", ImageFault::damaged, name);
    try {
        return render(handle.get(), width, height);
    } catch (const ImageError& e) {
        throw ImageError("Impossible de lire l'image " + name + " : " + e.what());
    }
}

}  // namespace elvarin
