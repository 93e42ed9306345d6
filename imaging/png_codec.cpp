// PNG reading through libpng and writing through our own encoder. libpng
// reports errors by longjmp, so the reader keeps no C++ object of its own
// alive across its calls: all state lives in a context owned by the caller.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "imaging/codec_p.h"
#include "imaging/deflate.h"
#include "imaging/png_filter.h"
#include "imaging/png_stream.h"

namespace elvarin {

namespace {

struct PngContext {
    std::string error;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    bool truncated = false;
    Image* image = nullptr;
    std::vector<png_bytep> rows;
    // A size refused before decoding, reported by the caller (no C++ string is
    // built inside the setjmp frame).
    bool too_large = false;
    std::uint64_t width = 0, height = 0;
};

void on_error(png_structp png, png_const_charp msg) {
    auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
    if (ctx && ctx->error.empty()) ctx->error = msg ? msg : "unknown error";
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep dst, png_size_t n) {
    auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
    if (ctx->size - ctx->pos < n) {
        ctx->truncated = true;
        png_error(png, "truncated");
    }
    std::memcpy(dst, ctx->data + ctx->pos, n);
    ctx->pos += n;
}

// Returns true on success; on failure ctx->error holds libpng's reason.
bool read_png(PngContext* ctx) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, ctx, on_error, on_warning);
    if (!png) {
        ctx->error = "out of memory";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        ctx->error = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, ctx, on_read);
    // Pictures are checked against our own cap below; lift libpng's default
    // 1,000,000-pixel side limit so that check is the one that speaks.
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_read_info(png, info);
    const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    if (static_cast<std::uint64_t>(w) * h > MAX_DECODE_PIXELS || w == 0 || h == 0) {
        ctx->too_large = true;
        ctx->width = w;
        ctx->height = h;
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    const int bit_depth = png_get_bit_depth(png, info);
    const int colour_type = png_get_color_type(png, info);
    // Samples are taken as stored: gamma and colour profiles are not applied.
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bit_depth == 16) png_set_scale_16(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!(colour_type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS)) png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) {
        ctx->error = "unsupported pixel layout";
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    *ctx->image = Image(static_cast<int>(w), static_cast<int>(h));
    ctx->rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) ctx->rows[y] = ctx->image->row(static_cast<int>(y));
    png_read_image(png, ctx->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

namespace detail {

Image decode_png_data(const std::uint8_t* data, std::size_t size) {
    Image img;
    PngContext ctx;
    ctx.data = data;
    ctx.size = size;
    ctx.image = &img;
    if (!read_png(&ctx)) {
        if (ctx.too_large) check_decode_size(ctx.width, ctx.height, "PNG");
        if (ctx.truncated) throw ImageError("fichier PNG tronqué", ImageFault::damaged);
        throw ImageError("fichier PNG corrompu (" + ctx.error + ")", ImageFault::damaged);
    }
    return img;
}

}  // namespace detail

Image decode_png(const std::vector<std::uint8_t>& bytes) {
    static const std::uint8_t SIG[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), SIG, 8) != 0) throw ImageError("ce n'est pas une image PNG");
    return detail::decode_png_data(bytes.data(), bytes.size());
}

namespace {

// Unfiltered rows at level 6 are the smallest for almost every picture the
// program writes (flat-coloured icons in frames, effects over them, contact
// sheets) and the cheapest, so they are always written. Only pictures of
// smooth shading (wide glows, big renders of gradients) are smaller with
// adaptively filtered rows; they are told by deflating a sample of filtered
// rows, a few thin bands spread over the picture: only where the sample,
// scaled to the whole height, comes near the unfiltered stream is the whole
// picture filtered and deflated too, and the smaller stream kept. No file is
// ever larger than the unfiltered one.
//
// Measured on Debian's Papirus icons, framed and through the effects (see
// bench/apng_writers_bench.cpp): the filtered sample must be compared with the
// whole unfiltered stream, not with an unfiltered sample, because unfiltered
// rows lean on the rows above them and thin bands lose that. The sample, a
// thirty-second of the rows, costs a few percent of the unfiltered deflate.
constexpr int DEFLATE_LEVEL = 6;
constexpr int SAMPLE_BANDS = 4;
constexpr int SMALL_PICTURE_ROWS = 256;
constexpr int SMALL_PICTURE_BANDS = 2;
constexpr int SAMPLE_ROWS_MIN = 2;
constexpr int SAMPLE_ROWS_DIVISOR = 128;
constexpr std::size_t NEAR_PERCENT = 105;

using Bytes = std::vector<std::uint8_t>;

Bytes deflated_rows(const Image& img, int first, int rows, FilterPlan plan) {
    const auto row_bytes = static_cast<std::size_t>(img.width()) * 4;
    const Bytes filtered = filter_image(img.data() + static_cast<std::size_t>(first) * row_bytes, row_bytes, rows, 4, plan);
    return zlib_compress(filtered.data(), filtered.size(), DEFLATE_LEVEL);
}

// Whether the filtered rows may beat `plain_size`, the unfiltered stream.
// The bands are deflated as one stream: a call of its own for each would cost
// more than the sample on a small icon.
bool filters_may_pay(const Image& img, std::size_t plain_size) {
    const int h = img.height();
    const int band = std::max(SAMPLE_ROWS_MIN, h / SAMPLE_ROWS_DIVISOR);
    const int bands = h < SMALL_PICTURE_ROWS ? SMALL_PICTURE_BANDS : SAMPLE_BANDS;
    if (2 * bands * band > h) return false;
    const auto row_bytes = static_cast<std::size_t>(img.width()) * 4;
    Bytes sample;
    sample.reserve(static_cast<std::size_t>(bands * band) * (row_bytes + 1));
    for (int k = 0; k < bands; ++k) {
        const int first = h * (2 * k + 1) / (2 * bands) - band / 2;
        const Bytes rows = filter_image(img.data() + static_cast<std::size_t>(first) * row_bytes, row_bytes, band, 4,
                                        FilterPlan::adaptive);
        sample.insert(sample.end(), rows.begin(), rows.end());
    }
    const std::size_t sample_size = zlib_compress(sample.data(), sample.size(), DEFLATE_LEVEL).size();
    const auto whole = static_cast<double>(sample_size) * h / (bands * band);
    return whole * 100 < static_cast<double>(plain_size * NEAR_PERCENT);
}

Bytes compressed_rows(const Image& img) {
    Bytes best = deflated_rows(img, 0, img.height(), FilterPlan::none);
    if (filters_may_pay(img, best.size())) {
        Bytes shaded = deflated_rows(img, 0, img.height(), FilterPlan::adaptive);
        if (shaded.size() < best.size()) best = std::move(shaded);
    }
    return best;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const Image& img) {
    if (img.empty()) throw ImageError("image vide : encodage PNG impossible");
    // Written by our own encoder rather than libpng's: smaller and quicker
    // (see compressed_rows). No time or text chunks: the same picture always
    // gives the same bytes.
    std::vector<std::uint8_t> out = png_signature();
    put_png_header(out, img.width(), img.height(), PngColour::rgba);
    try {
        put_png_chunk(out, "IDAT", compressed_rows(img));
    } catch (const std::exception& e) {
        throw ImageError(std::string("encodage PNG impossible (") + e.what() + ")");
    }
    put_png_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace elvarin
