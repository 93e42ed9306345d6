/*
 * Turns pictures into text masks that a failed assertion can print, and makes seeded noise and
 * JPEG or WebP bytes for tests that need encoded input. mask_of and rows join their lines the same
 * way, so a rendered mask compares directly with a literal one. The encoders copy the library's
 * buffer into a vector and free it before returning, so callers own plain bytes, which write_bytes
 * can put on disk.
 */
#include "imaging/imaging_fixtures.h"

#include <cstdio>
#include <jpeglib.h>
#include <webp/encode.h>

#include <fstream>
#include <stdexcept>

namespace elvarin::testing {

std::string mask_of(const Image& img, Rgba on) {
    std::string out;
    for (int y = 0; y < img.height(); ++y) {
        if (y) out += '\n';
        for (int x = 0; x < img.width(); ++x) {
            const Rgba p = img.pixel(x, y);
            // `on` is tested first. A pixel with alpha 0 but leftover colour differs from Rgba{}
            // and shows as '?', not '.'.
            out += p == on ? '#' : p == Rgba{} ? '.' : '?';
        }
    }
    return out;
}

std::string rows(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

Image random_image(int w, int h, std::uint32_t seed, bool with_transparency) {
    std::mt19937 rng(seed);
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // About a quarter of the pixels get alpha 0 outright, the others anything from 0 to
            // 255. The opaque mode draws no number for alpha, so one seed gives different colours
            // in the two modes.
            const auto a = with_transparency ? static_cast<std::uint8_t>(rng() % 4 == 0 ? 0 : rng() % 256) : std::uint8_t{255};
            img.set_pixel(x, y, {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), a});
        }
    return img;
}

std::vector<std::uint8_t> encode_jpeg_rgb(const Image& img, int quality, bool grey) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buf, &size);
    cinfo.image_width = static_cast<JDIMENSION>(img.width());
    cinfo.image_height = static_cast<JDIMENSION>(img.height());
    cinfo.input_components = grey ? 1 : 4;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    // The defaults depend on in_color_space, so the input fields are set before this call and the
    // quality after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> line(static_cast<std::size_t>(img.width()));
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        JSAMPROW row;
        if (grey) {
            // Grey takes the red channel as it stands, without weighting the three colours.
            for (int x = 0; x < img.width(); ++x) line[static_cast<std::size_t>(x)] = img.pixel(x, y).r;
            row = line.data();
        } else {
            row = const_cast<JSAMPROW>(img.row(y));
        }
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // buf and size are final only once jpeg_finish_compress has flushed; the malloc'ed buffer is
    // then the caller's to free.
    std::vector<std::uint8_t> out(buf, buf + size);
    std::free(buf);
    return out;
}

std::vector<std::uint8_t> encode_webp_lossless(const Image& img) {
    std::uint8_t* out = nullptr;
    // Lossless covers visible pixels only: with default settings libwebp may change the colour
    // under alpha 0.
    const std::size_t n = WebPEncodeLosslessRGBA(img.data(), img.width(), img.height(), img.width() * 4, &out);
    if (!n) throw std::runtime_error("WebP encoding failed");
    std::vector<std::uint8_t> bytes(out, out + n);
    WebPFree(out);
    return bytes;
}

std::vector<std::uint8_t> to_bytes(const std::string& s) { return {s.begin(), s.end()}; }

void write_bytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream in its fail state too, so one test covers opening and
    // writing.
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

}  // namespace elvarin::testing
