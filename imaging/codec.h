#pragma once
// Picture files in and out. Errors are thrown as ImageError with a text for the user.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "imaging/image.h"

namespace elvarin {

// What went wrong, so the windows can say it in the interface language; the
// text stays the technical French one of the logs and the command line.
// too_complex: a picture that asks more of the renderer than any picture may
// (an SVG with too many elements or an entity expanded without end, or one
// that reached a limit of the SVG helper process).
enum class ImageFault { other, missing, folder, file_too_big, empty, unknown_format, damaged, too_many_pixels, too_complex };

struct ImageError : std::runtime_error {
    explicit ImageError(const std::string& text, ImageFault f = ImageFault::other, std::string file_name = {})
        : std::runtime_error(text), fault(f), file(std::move(file_name)) {}
    ImageFault fault;
    std::string file;  // the picture's file name, when the error is about one
};

// Pictures whose header claims more pixels than this are refused before decoding.
inline constexpr std::uint64_t MAX_DECODE_PIXELS = 100'000'000;

// Decodes PNG, JPEG, WebP (and other formats the linked libraries read) by
// content, whatever the extension; the first frame of animated files.
Image decode_image_file(const std::filesystem::path& path);
Image decode_image_bytes(const std::vector<std::uint8_t>& bytes);

std::vector<std::uint8_t> encode_png(const Image& img);
Image decode_png(const std::vector<std::uint8_t>& bytes);

// Writes the PNG whole or not at all (temporary file beside it, then rename;
// not flushed to the disk one by one).
void write_png_file(const Image& img, const std::filesystem::path& path);

// Whether SVG pictures can be read: the helper program that renders them is
// found and renders a probe. Asked of the helper once, at the first call.
struct SvgSupport {
    bool available = false;
    std::filesystem::path helper;                 // empty when it was not found
    std::vector<std::filesystem::path> searched;  // where it was looked for, in order
    std::string failure;                          // why the helper found does not render
    // The folders searched, as a list for a message ("/a, /b").
    std::string searched_text() const;
};
const SvgSupport& svg_support();
bool svg_available();

// Raised when an SVG picture is read while SVG pictures cannot be: the text
// says what is missing or broken, where the helper was looked for, and which
// formats work without it.
struct SvgUnavailableError : ImageError {
    SvgUnavailableError(SvgSupport why, std::string file_name);
    SvgSupport support;
};

// Rasterises an SVG file to exactly width × height on transparency.
Image rasterize_svg(const std::filesystem::path& path, int width, int height);

}  // namespace elvarin
