/*
 * Turns picture bytes into an Image by looking at their leading bytes, and writes an Image out as
 * PNG. Decoding from a file or from memory meets in decode_data, which picks the decoder. The file
 * route also tests the head while reading, then decodes the whole content. Failures become
 * ImageError with a French text and a fault code, and on the file route the file's name too.
 */
#include "imaging/codec.h"

#include <cstring>
#include <string>
#include <system_error>

#include "imaging/codec_p.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

enum class Format { Png, Jpeg, Webp, Unknown };

// Each length test comes before the bytes it guards, so input too short for a signature is Unknown
// instead of being read past its end.
Format sniff(const std::uint8_t* d, std::size_t n) {
    static const std::uint8_t PNG_SIG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n >= 8 && std::memcmp(d, PNG_SIG, 8) == 0) return Format::Png;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return Format::Jpeg;
    // Bytes 4 to 7 hold the RIFF length and are skipped; a RIFF file of another kind, such as WAV,
    // fails the second comparison.
    if (n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0) return Format::Webp;
    return Format::Unknown;
}

ImageError unknown_format() {
    return ImageError("format d'image non reconnu (PNG, JPEG, WebP ou SVG attendu)", ImageFault::unknown_format);
}

Image decode_data(const std::uint8_t* d, std::size_t n) {
    if (n == 0) throw ImageError("fichier vide", ImageFault::empty);
    switch (sniff(d, n)) {
        case Format::Png: return detail::decode_png_data(d, n);
        case Format::Jpeg: return detail::decode_jpeg_data(d, n);
        case Format::Webp: return detail::decode_webp_data(d, n);
        case Format::Unknown: break;
    }
    throw unknown_format();
}

}  // namespace

namespace detail {

void check_decode_size(std::uint64_t width, std::uint64_t height, const char* format) {
    if (width == 0 || height == 0)
        throw ImageError(std::string("fichier ") + format + " corrompu (taille nulle)", ImageFault::damaged);
    // Bounding each side first keeps the product below 2^62, so it cannot wrap in 64 bits. The cap
    // itself is accepted: 10000 × 10000 passes, 10001 × 10000 is refused.
    if (width > static_cast<std::uint64_t>(INT32_MAX) || height > static_cast<std::uint64_t>(INT32_MAX) ||
        width * height > MAX_DECODE_PIXELS) {
        throw ImageError("image trop grande (" + std::to_string(width) + " × " + std::to_string(height) +
                         " pixels ; limite : " + std::to_string(MAX_DECODE_PIXELS / 1'000'000) + " mégapixels)",
                         ImageFault::too_many_pixels);
    }
}

std::string read_picture_file(const fs::path& path, std::uintmax_t max_bytes, const HeadCheck& check_head) {
    const std::string name = path_to_utf8(path.filename());
    auto fail = [&](const std::string& why, ImageFault fault) {
        return ImageError("Impossible de lire l'image " + name + " : " + why, fault, name);
    };
    try {
        // The cap keeps a stray video or disk image out of memory.
        return read_file_bytes(path, max_bytes, check_head);
    } catch (const FileReadError& e) {
        switch (e.why()) {
            case ReadFailure::missing: throw fail("fichier introuvable", ImageFault::missing);
            case ReadFailure::folder: throw fail("c'est un dossier", ImageFault::folder);
            case ReadFailure::not_regular: throw fail("ce n'est pas un fichier ordinaire", ImageFault::other);
            case ReadFailure::too_large: throw fail("fichier trop volumineux", ImageFault::file_too_big);
            case ReadFailure::system: break;
        }
        // Here the reader's own text is passed on without the usual prefix; the name still travels
        // in the error.
        throw ImageError(e.what(), ImageFault::other, name);
    }
}

}  // namespace detail

Image decode_image_bytes(const std::vector<std::uint8_t>& bytes) { return decode_data(bytes.data(), bytes.size()); }

Image decode_image_file(const fs::path& path) {
    const std::string name = path_to_utf8(path.filename());
    auto fail = [&](const std::string& why, ImageFault fault) {
        return ImageError("Impossible de lire l'image " + name + " : " + why, fault, name);
    };
    // Its first bytes tell the format: any other file is refused unread.
    const std::string bytes = detail::read_picture_file(path, MAX_PICTURE_FILE_BYTES, [&](std::string_view head) {
        const auto* d = reinterpret_cast<const std::uint8_t*>(head.data());
        // An empty head is let through so that decode_data can report an empty file as empty, not
        // as an unknown format.
        if (!head.empty() && sniff(d, head.size()) == Format::Unknown) throw fail(unknown_format().what(), ImageFault::unknown_format);
    });
    // Only decoding is inside the try: errors from read_picture_file already carry the prefix and
    // would get it twice.
    try {
        return decode_data(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    } catch (const ImageError& e) {
        // The fault is kept, so callers can still tell a damaged file from an oversized one.
        throw fail(e.what(), e.fault);
    }
}

void write_png_file(const Image& img, const fs::path& path) {
    // Encoding finishes before the path is touched, so a failure there leaves an existing file as
    // it was.
    const std::vector<std::uint8_t> png = encode_png(img);
    // Icons come in families of dozens and can be made again: a rename keeps
    // them whole without a disk flush for each (settings and catalogue files do flush).
    write_file_atomic(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), Durability::fast);
}

}  // namespace elvarin
