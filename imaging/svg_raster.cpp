// SVG pictures are parsed and rendered by the helper program alone, in a
// child process held to time and memory limits: no document can block this
// process or reach into its memory, and the programs do not load librsvg.
#include <algorithm>
#include <cstring>
#include <string>

#include "imaging/codec.h"
#include "imaging/codec_p.h"
#include "imaging/svg_limits.h"
#include "imaging/svg_worker_protocol.h"
#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/message_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// The probe and the real renders both go through here, so they run under the same limits. The four
// request fields must stay in this order, which is the one the helper's protocol defines. Width
// and height must already be at least 1: a negative value cast to size_t would wrap into a huge
// output limit.
ChildResult ask_helper(const fs::path& helper, int width, int height, const fs::path& base_file, std::string document) {
    const std::size_t pixel_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // The last limit caps the answer's length. A 256 × 256 render allows exactly its 262144 bytes
    // of pixels, while the 4 × 4 probe needs only 64, so the floor of 4096 leaves room for a
    // refusal's text.
    const ChildLimits limits{SVG_RENDER_CPU_SECONDS, SVG_RENDER_ADDRESS_SPACE_BYTES, SVG_RENDER_DEADLINE,
                             std::max<std::size_t>(pixel_bytes, 4096)};
    return ask_worker(helper, {SVG_HELPER_WORKER_FLAG},
                      {std::to_string(width), std::to_string(height), base_file.string(), std::move(document)}, limits);
}

// Why the helper's answer holds no picture, for the user.
std::string failure_text(const ChildResult& child) {
    switch (child.end) {
        case ChildEnd::not_started: return "il ne démarre pas : " + one_line_text(child.errors);
        case ChildEnd::signalled: return "il s'est arrêté sur le signal " + std::to_string(child.signal);
        case ChildEnd::timed_out: return "il ne répond pas";
        case ChildEnd::output_too_large: return "sa réponse est trop longue";
        case ChildEnd::exited: break;
    }
    // Only a normal exit gets this far. A non-zero status may carry a reason in the output; status
    // 0 means the answer was not the expected pixels.
    if (child.exit_code != 0) return "statut " + std::to_string(child.exit_code) + (child.output.empty() ? "" : " : " + one_line_text(child.output));
    return "sa réponse est invalide";
}

// One red square drawn by the helper: it is there, it starts, and it renders.
SvgSupport ask_for_support() {
    SvgSupport support;
    support.searched = helper_program_folders();
    const auto helper = find_helper_program(SVG_HELPER_NAME);
    // Leaving `helper` empty is what makes unavailable_text report a program not found rather than
    // one that does not work.
    if (!helper) return support;
    support.helper = *helper;
    constexpr int SIDE = 4;
    const ChildResult child = ask_helper(*helper, SIDE, SIDE, {},
                                         "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                                         "<rect width='4' height='4' fill='#ff0000'/></svg>");
    static const std::string RED = [] {
        std::string pixels;
        // The explicit length 4 is needed because the literal contains zero bytes: without it the
        // string would end after the first byte.
        for (int i = 0; i < SIDE * SIDE; ++i) pixels += std::string("\xff\x00\x00\xff", 4);
        return pixels;
    }();
    if (child.end == ChildEnd::exited && child.exit_code == 0 && child.output == RED) {
        support.available = true;
    } else {
        support.failure = failure_text(child);
    }
    return support;
}

}  // namespace

void check_svg_render_size(int width, int height) {
    // The sides are tested before the product, so neither cast can wrap, and two positive ints
    // multiplied in 64 bits cannot overflow.
    if (width < 1 || height < 1 || static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MAX_DECODE_PIXELS)
        throw ImageError("taille de rendu SVG invalide : " + std::to_string(width) + " × " + std::to_string(height));
}

const SvgSupport& svg_support() {
    // The probe starts a child process, so it runs once, on the first call; concurrent first
    // callers wait for it. Its result holds until the process ends, even if the helper is
    // installed or removed meanwhile.
    static const SvgSupport support = ask_for_support();
    return support;
}

bool svg_available() { return svg_support().available; }

std::string SvgSupport::searched_text() const {
    std::string text;
    for (const fs::path& folder : searched) text += (text.empty() ? "" : ", ") + path_to_utf8(folder);
    return text;
}

namespace {

std::string unavailable_text(const SvgSupport& support) {
    std::string why;
    if (support.helper.empty()) {
        why = "programme de rendu SVG " + std::string(SVG_HELPER_NAME) + " introuvable (cherché dans : " + support.searched_text() + ")";
    } else {
        why = "le programme de rendu SVG " + path_to_utf8(support.helper) + " ne fonctionne pas (" + support.failure + ")";
    }
    return "Format SVG non supporté : " + why + ". Utilisez un fichier PNG, JPG ou WebP.";
}

}  // namespace

// The base is initialised before the member, so the message is built from `why` before it is moved
// into `support`.
SvgUnavailableError::SvgUnavailableError(SvgSupport why, std::string file_name)
    : ImageError(unavailable_text(why), ImageFault::other, std::move(file_name)), support(std::move(why)) {}

Image rasterize_svg(const fs::path& path, int width, int height) {
    // Must come first: the byte count below relies on both sides being positive and their product
    // bounded.
    check_svg_render_size(width, height);
    const std::string name = path_to_utf8(path.filename());
    auto fail = [&](const std::string& why, ImageFault fault) {
        return ImageError("Impossible de lire l'image " + name + " : " + why, fault, name);
    };
    const SvgSupport& support = svg_support();
    // Tested before the file is read, so a missing helper is reported even when the file is
    // unreadable too.
    if (!support.available) throw SvgUnavailableError(support, name);
    std::string document = detail::read_picture_file(path, MAX_SVG_FILE_BYTES);
    if (document.empty()) throw fail("fichier vide", ImageFault::empty);

    const std::size_t pixel_bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const ChildResult child = ask_helper(support.helper, width, height, path, std::move(document));
    // A helper that does not start says nothing about the document, so the fault is not blamed on
    // the picture.
    if (child.end == ChildEnd::not_started) throw fail("rendu SVG impossible (" + one_line_text(child.errors) + ")", ImageFault::other);
    // This status must be picked out before the general test below, which would report any
    // non-zero exit as too complex and lose the helper's reason.
    if (child.end == ChildEnd::exited && child.exit_code == SVG_HELPER_REFUSED)
        throw fail(one_line_text(child.output), ImageFault::damaged);
    // Whatever else ended the helper (its document limits, a limit of the
    // process, a crash) means the document asks more than we give any picture.
    if (child.end != ChildEnd::exited || child.exit_code != 0 || child.output.size() != pixel_bytes)
        throw fail("image trop complexe", ImageFault::too_complex);
    Image img(width, height);
    // The output was checked to be exactly this long, so the copy cannot read past it.
    std::memcpy(img.data(), child.output.data(), pixel_bytes);
    return img;
}

}  // namespace elvarin
