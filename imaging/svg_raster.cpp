// SVG through librsvg onto a cairo surface of exactly the size asked for;
// untrusted documents are checked, then rendered in a limited child process.
#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "imaging/codec.h"
#include "imaging/codec_p.h"
#include "imaging/svg_limits.h"
#include "imaging/svg_render.h"
#include "platform/child_process.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// unique_ptr skips its deleter when it holds null, so g_object_unref never receives a null object;
// render_svg_document relies on that when it has no base file.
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

// Takes ownership of the error: the text is copied into the string before the GError is freed, so
// the caller must not touch err afterwards. A null error or message gives the fallback text.
std::string take_message(GError* err) {
    std::string msg = err && err->message ? err->message : "erreur inconnue";
    if (err) g_error_free(err);
    return msg;
}

// Renders on transparency, then un-premultiplies cairo's pixels.
Image render(RsvgHandle* handle, int width, int height) {
    std::unique_ptr<cairo_surface_t, SurfaceDestroy> surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // cairo reports a failed creation through the surface's status, not a null pointer, so the
    // status has to be read before drawing.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) throw SvgTooComplexError("mémoire insuffisante pour le rendu SVG");
    {
        // The inner scope destroys the drawing context before the pixels are read; if rendering
        // throws, the context and then the surface are still released.
        std::unique_ptr<cairo_t, ContextDestroy> cr(cairo_create(surface.get()));
        const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
        GError* err = nullptr;
        if (!rsvg_handle_render_document(handle, cr.get(), &viewport, &err)) throw ImageError("SVG refusé (" + take_message(err) + ")");
    }
    // Pending drawing must reach memory before the pixel bytes are read directly.
    cairo_surface_flush(surface.get());
    Image img(width, height);
    const unsigned char* base = cairo_image_surface_get_data(surface.get());
    // The stride is in bytes and is cairo's choice, so rows are located by it and not by width *
    // 4.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(y) * stride);
        std::uint8_t* d = img.row(y);
        for (int x = 0; x < width; ++x, d += 4) {
            const std::uint32_t p = s[x];
            // ARGB32 pixels are native-endian 32-bit words with alpha in the top byte, so shifting
            // works on either byte order.
            const std::uint32_t a = p >> 24;
            // Also keeps the divisions below from dividing by zero.
            if (a == 0) continue;
            const std::uint32_t r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // Adding a / 2 rounds to nearest: r = 64 with a = 128 gives (16320 + 64) / 128 = 128.
            // Premultiplied colour is at most a, so the result stays within 255.
            d[0] = static_cast<std::uint8_t>((r * 255 + a / 2) / a);
            d[1] = static_cast<std::uint8_t>((g * 255 + a / 2) / a);
            d[2] = static_cast<std::uint8_t>((b * 255 + a / 2) / a);
            d[3] = static_cast<std::uint8_t>(a);
        }
    }
    return img;
}

void check_size(int width, int height) {
    // The sign tests come first so that the casts cannot turn a negative side into a huge one; the
    // product of two ints fits in 64 bits.
    if (width < 1 || height < 1 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MAX_DECODE_PIXELS)
        throw ImageError("taille de rendu SVG invalide : " + std::to_string(width) + " × " + std::to_string(height));
}

const std::optional<fs::path>& svg_helper() {
    // Looked up once per process, and a failed lookup is remembered too.
    static const std::optional<fs::path> helper = find_helper_program(SVG_HELPER_NAME);
    return helper;
}

}  // namespace

Image render_svg_document(std::string_view document, int width, int height, const fs::path& base_file) {
    check_size(width, height);
    // The stream reads the caller's bytes without copying or freeing them, so document must stay
    // valid until the handle has been loaded.
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(document.data(), static_cast<gssize>(document.size()), nullptr));
    GObjectPtr<GFile> base(base_file.empty() ? nullptr : g_file_new_for_path(base_file.c_str()));
    GError* err = nullptr;
    GObjectPtr<RsvgHandle> handle(rsvg_handle_new_from_stream_sync(stream.get(), base.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &err));
    if (!handle) throw ImageError("SVG refusé (" + take_message(err) + ")");
    return render(handle.get(), width, height);
}

// Needs both the helper's presence and a correct in-process render of a tiny red square, tested at
// one pixel. The helper itself is not started, and the answer is kept for the life of the process.
bool svg_available() {
    static const bool available = [] {
        static const char TINY[] =
            "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
            "<rect width='4' height='4' fill='#ff0000'/></svg>";
        if (!svg_helper()) return false;
        try {
            const Image img = render_svg_document(TINY, 4, 4);
            return img.pixel(1, 1) == Rgba{255, 0, 0, 255};
        } catch (const std::exception&) {
            return false;
        }
    }();
    return available;
}

Image rasterize_svg(const fs::path& path, int width, int height) {
    check_size(width, height);
    const std::string name = path_to_utf8(path.filename());
    // Builds the exception without throwing it, so each call site writes the throw itself.
    auto fail = [&](const std::string& why, ImageFault fault) {
        return ImageError("Impossible de lire l'image " + name + " : " + why, fault, name);
    };
    const std::string document = detail::read_picture_file(path);
    if (document.empty()) throw fail("fichier vide", ImageFault::empty);
    const auto too_complex = [&] { return fail("image trop complexe", ImageFault::too_complex); };
    // Counted in this process first, so a refused document never costs a child start.
    if (svg_complexity(document) == SvgComplexity::too_complex) throw too_complex();
    if (!svg_helper()) throw fail("programme de rendu SVG introuvable (" + std::string(SVG_HELPER_NAME) + ")", ImageFault::other);

    const std::size_t pixel_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // The floor of 4096 leaves room for a refusal text when the picture is small: 4 × 4 pixels are
    // only 64 bytes.
    const ChildLimits limits{SVG_RENDER_CPU_SECONDS, SVG_RENDER_ADDRESS_SPACE_BYTES, SVG_RENDER_DEADLINE,
                             std::max<std::size_t>(pixel_bytes, 4096)};
    const ChildResult child = ask_worker(*svg_helper(), {SVG_HELPER_WORKER_FLAG},
                                         {std::to_string(width), std::to_string(height), path.string(), document}, limits);
    if (child.end == ChildEnd::not_started) throw fail("rendu SVG impossible (" + child.errors + ")", ImageFault::other);
    // Here the output is the reason as text, not pixels. This must precede the general test below,
    // which would report every nonzero status as too complex.
    if (child.end == ChildEnd::exited && child.exit_code == SVG_HELPER_REFUSED)
        throw fail(sanitize_utf8(child.output), ImageFault::damaged);
    // Whatever else ended the helper (a limit, a crash) means the document
    // asks more than we give any picture.
    if (child.end != ChildEnd::exited || child.exit_code != 0 || child.output.size() != pixel_bytes) throw too_complex();
    Image img(width, height);
    std::memcpy(img.data(), child.output.data(), pixel_bytes);
    return img;
}

}  // namespace elvarin
