// JPEG through libjpeg-turbo. Errors arrive by longjmp from the library, so
// the function that calls setjmp keeps its state in a caller-owned context.
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// After jpeglib.h: the warnings it lists depend on the library's configuration.
#include <jerror.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "imaging/codec_p.h"

namespace elvarin {

namespace {

// What a warning says about the scan data.
enum class ScanFault { none, truncated, corrupt };

struct JpegContext {
    jpeg_error_mgr mgr{};
    jpeg_decompress_struct cinfo{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    ScanFault fault{};
    bool too_large = false;
    unsigned long width = 0, height = 0;
    Image* image = nullptr;
    std::vector<std::uint8_t> scanline;
};

void on_error_exit(j_common_ptr cinfo) {
    auto* ctx = reinterpret_cast<JpegContext*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, ctx->message);
    std::longjmp(ctx->jump, 1);
}

// libjpeg "repairs" a file whose scan data is cut short or damaged with grey
// rows and only a warning; refuse it instead, as a picture partly made of grey
// is not the user's picture. Warnings that lose no pixel (stray bytes before a
// marker, an unknown JFIF revision, a bad ICC profile) are let through.
ScanFault fault_of_warning(int code) {
    switch (code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER: return ScanFault::truncated;
        case JWRN_HUFF_BAD_CODE:
#if JPEG_LIB_VERSION >= 70 || defined(C_ARITH_CODING_SUPPORTED) || defined(D_ARITH_CODING_SUPPORTED)
        case JWRN_ARITH_BAD_CODE:
#endif
        case JWRN_MUST_RESYNC:
        case JWRN_BOGUS_PROGRESSION:
        case JWRN_NOT_SEQUENTIAL: return ScanFault::corrupt;
        default: return ScanFault::none;
    }
}

void on_emit_message(j_common_ptr cinfo, int level) {
    auto* ctx = reinterpret_cast<JpegContext*>(cinfo->err);
    if (level >= 0) return;
    ctx->fault = fault_of_warning(cinfo->err->msg_code);
    if (ctx->fault == ScanFault::none) return;
    (*cinfo->err->format_message)(cinfo, ctx->message);
    std::longjmp(ctx->jump, 1);
}

bool read_jpeg(JpegContext* ctx, const std::uint8_t* data, std::size_t size) {
    jpeg_decompress_struct& cinfo = ctx->cinfo;
    cinfo.err = jpeg_std_error(&ctx->mgr);
    ctx->mgr.error_exit = on_error_exit;
    ctx->mgr.emit_message = on_emit_message;
    if (setjmp(ctx->jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    ctx->width = cinfo.image_width;
    ctx->height = cinfo.image_height;
    if (static_cast<std::uint64_t>(cinfo.image_width) * cinfo.image_height > MAX_DECODE_PIXELS) {
        ctx->too_large = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    *ctx->image = Image(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    ctx->scanline.resize(static_cast<std::size_t>(cinfo.output_width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        JSAMPROW row = cmyk ? ctx->scanline.data() : ctx->image->row(y);
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk) {
            // Adobe writes CMYK inverted, which is what every CMYK JPEG in the wild is.
            std::uint8_t* d = ctx->image->row(y);
            const std::uint8_t* s = ctx->scanline.data();
            for (JDIMENSION x = 0; x < cinfo.output_width; ++x, s += 4, d += 4) {
                d[0] = static_cast<std::uint8_t>(s[0] * s[3] / 255);
                d[1] = static_cast<std::uint8_t>(s[1] * s[3] / 255);
                d[2] = static_cast<std::uint8_t>(s[2] * s[3] / 255);
                d[3] = 255;
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

namespace detail {

Image decode_jpeg_data(const std::uint8_t* data, std::size_t size) {
    Image img;
    JpegContext ctx;
    ctx.image = &img;
    if (!read_jpeg(&ctx, data, size)) {
        if (ctx.too_large) check_decode_size(ctx.width, ctx.height, "JPEG");
        if (ctx.fault == ScanFault::truncated) throw ImageError("fichier JPEG tronqué", ImageFault::damaged);
        throw ImageError(std::string("fichier JPEG corrompu (") + ctx.message + ")", ImageFault::damaged);
    }
    return img;
}

}  // namespace detail

}  // namespace elvarin
