#include "animated/apng_encoder.h"

#include <algorithm>
#include <stdexcept>

#include "animated/apng_frame_search_p.h"
#include "imaging/png_stream.h"

namespace elvarin {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The order and widths of these fields are fixed by the APNG format, 26 bytes in all. The delay is
// a fraction over 1000, so delay_num counts milliseconds: 80 means 80/1000 s.
Bytes frame_control(std::uint32_t seq, const detail::StoredFrame& f, std::uint16_t delay_num) {
    Bytes d;
    put_be32(d, seq);
    put_be32(d, static_cast<std::uint32_t>(f.box.width()));
    put_be32(d, static_cast<std::uint32_t>(f.box.height()));
    put_be32(d, static_cast<std::uint32_t>(f.box.left));
    put_be32(d, static_cast<std::uint32_t>(f.box.top));
    put_be16(d, delay_num);
    put_be16(d, 1000);
    d.push_back(static_cast<std::uint8_t>(f.dispose));
    d.push_back(static_cast<std::uint8_t>(f.blend));
    return d;
}

Bytes write_apng(const std::vector<detail::StoredFrame>& stored, int w, int h, std::uint16_t delay_num) {
    Bytes out = png_signature();
    put_png_header(out, w, h, PngColour::rgba);
    Bytes actl;
    put_be32(actl, static_cast<std::uint32_t>(stored.size()));
    put_be32(actl, 0);  // loop for ever
    put_png_chunk(out, "acTL", actl);
    std::uint32_t seq = 0;
    for (std::size_t k = 0; k < stored.size(); ++k) {
        put_png_chunk(out, "fcTL", frame_control(seq++, stored[k], delay_num));
        if (k == 0) {
            put_png_chunk(out, "IDAT", stored[k].zlib);  // the first frame is also the still image
        } else {
            Bytes fdat;
            fdat.reserve(stored[k].zlib.size() + 4);
            put_be32(fdat, seq++);
            fdat.insert(fdat.end(), stored[k].zlib.begin(), stored[k].zlib.end());
            put_png_chunk(out, "fdAT", fdat);
        }
    }
    put_png_chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

std::vector<std::uint8_t> encode_apng(const std::vector<Image>& frames, int delay_ms, const ApngWriteOptions& options) {
    if (frames.empty()) throw std::invalid_argument("APNG: no frames to write");
    const int w = frames.front().width(), h = frames.front().height();
    if (w <= 0 || h <= 0) throw std::invalid_argument("APNG: empty frame");
    for (const Image& f : frames) {
        if (f.width() != w || f.height() != h) throw std::invalid_argument("APNG: frames of different sizes");
    }
    const auto delay_num = static_cast<std::uint16_t>(std::clamp(delay_ms, 0, 65535));
    Bytes plain = write_apng(detail::store_frames(frames, detail::PLAIN_EFFORT), w, h, delay_num);
    if (!options.optimize) return plain;
    // The optimised search ranks its placements by estimates, which can be
    // wrong for a whole animation (an effect whose frames suit the default's
    // placements): the default file, a small part of the cost, is kept
    // whenever it is the smaller, so the option never makes a file larger.
    Bytes optimized = write_apng(detail::store_frames(frames, detail::OPTIMIZED_EFFORT), w, h, delay_num);
    return optimized.size() <= plain.size() ? optimized : plain;
}

}  // namespace elvarin
