#include "app/load_error_text.h"

#include "i18n/messages.h"
#include "imaging/codec.h"
#include "platform/files.h"

namespace elvarin {

namespace {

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

}  // namespace

std::string load_error_text(ImageFault fault, const std::string& file, const std::string& technical) {
    const char* key = fault_key(fault);
    if (!key) return sanitize_utf8(technical);
    const std::string why = t(key, {{"mp", MAX_DECODE_PIXELS / 1'000'000}});
    if (file.empty()) return why;
    return t("load_error_cannot_read", {{"name", sanitize_utf8(file)}, {"why", why}});
}

std::string load_error_text(const std::exception& e) {
    if (const auto* image = dynamic_cast<const ImageError*>(&e)) return load_error_text(image->fault, image->file, e.what());
    return sanitize_utf8(e.what());
}

}  // namespace elvarin
