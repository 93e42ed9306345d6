/*
 * Turns a failed picture load into a sentence in the interface language. The exception overload
 * tells an unavailable SVG helper from a picture fault by dynamic_cast and hands the fault to the
 * other overload, which looks up a catalogue key for it. Whatever has no key is shown as its
 * technical text, passed through sanitize_utf8 first.
 */
#include "app/load_error_text.h"

#include "i18n/messages.h"
#include "imaging/codec.h"
#include "imaging/svg_worker_protocol.h"
#include "platform/files.h"

namespace elvarin {

namespace {

// A null result tells load_error_text that the fault has no sentence of its own, so the technical
// text is shown instead.
const char* fault_key(ImageFault f) {
    switch (f) {
        case ImageFault::missing: return "load_fault_missing";
        case ImageFault::folder: return "load_fault_folder";
        case ImageFault::file_too_big: return "load_fault_file_too_big";
        case ImageFault::empty: return "load_fault_empty";
        case ImageFault::unknown_format: return "load_fault_unknown_format";
        case ImageFault::damaged: return "load_fault_damaged";
        case ImageFault::too_many_pixels: return "load_fault_too_many_pixels";
        case ImageFault::too_complex: return "load_fault_too_complex";
        case ImageFault::other: break;
    }
    return nullptr;
}

// The helper program missing (with where it was looked for) or not working.
std::string svg_unavailable_why(const SvgSupport& support) {
    if (support.helper.empty())
        return t("load_svg_helper_missing", {{"program", std::string(SVG_HELPER_NAME)}, {"folders", support.searched_text()}});
    return t("load_svg_helper_broken", {{"program", path_to_utf8(support.helper)}, {"why", support.failure}});
}

}  // namespace

std::string load_error_text(ImageFault fault, const std::string& file, const std::string& technical) {
    const char* key = fault_key(fault);
    if (!key) return sanitize_utf8(technical);
    // "mp" goes along with every key. The integer division drops any remainder: a limit of
    // 2'500'000 pixels would read 2.
    const std::string why = t(key, {{"mp", MAX_DECODE_PIXELS / 1'000'000}});
    // Without a file name the reason stands alone, not wrapped in a sentence with a gap.
    if (file.empty()) return why;
    return t("load_error_cannot_read", {{"name", sanitize_utf8(file)}, {"why", why}});
}

std::string load_error_text(const std::exception& e) {
    if (const auto* svg = dynamic_cast<const SvgUnavailableError*>(&e)) {
        const std::string why = svg_unavailable_why(svg->support);
        if (svg->file.empty()) return why;
        return t("load_error_cannot_read", {{"name", sanitize_utf8(svg->file)}, {"why", why}});
    }
    if (const auto* image = dynamic_cast<const ImageError*>(&e)) return load_error_text(image->fault, image->file, e.what());
    return sanitize_utf8(e.what());
}

}  // namespace elvarin
