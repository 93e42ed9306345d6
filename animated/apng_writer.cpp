/*
 * Writes a looping animated PNG through zlib in two stages: the frames are turned into compressed
 * patches in parallel, then a serial loop wraps them in numbered chunks. Without options.optimize
 * each frame is stored whole; with it, frames after the first store the smallest candidate from
 * delta_candidates. Every frame is written with dispose "none", so the canvas before frame k is
 * exactly frames[k - 1]. That is what lets a frame be compared with its source neighbour and
 * compressed without waiting for the others.
 */
#include "animated/apng_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/parallel.h"

namespace elvarin {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t DISPOSE_NONE = 0;
constexpr std::uint8_t BLEND_SOURCE = 0;
constexpr std::uint8_t BLEND_OVER = 1;

// PNG integers are big-endian, so the high byte goes first whatever the machine's own order: 1000
// is written as 00 00 03 E8.
void put32(Bytes& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 24));
    b.push_back(static_cast<std::uint8_t>(v >> 16));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}

// The length counts the data alone, while the CRC covers type and data, hence start is taken after
// the length is written. Only four characters of type are copied, which leaves out the terminating
// zero.
void chunk(Bytes& out, const char type[5], const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, out.data() + start, static_cast<uInt>(out.size() - start));
    put32(out, static_cast<std::uint32_t>(crc));
}

// A rectangle of pixels to encode, 4 bytes each, rows packed.
struct Patch {
    // Position on the canvas and size, both in pixels; a whole frame keeps x and y at 0.
    int x = 0, y = 0, w = 0, h = 0;
    Bytes rgba;
    std::uint8_t blend = BLEND_SOURCE;
};

Patch whole(const Image& img) {
    Patch p;
    p.w = img.width();
    p.h = img.height();
    p.rgba.assign(img.data(), img.data() + img.byte_size());
    return p;
}

// Returns whichever of a (left), b (above) and c (above left) is nearest to a + b - c. Ties go to
// a, then b, as PNG decoders do; another order would decode to wrong pixels. With a = 100, b = 50
// and c = 60, p is 90, the distances are 10, 40 and 30, and the result is 100.
inline int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    if (pb <= pc) return b;
    return c;
}

// One row through PNG filter `type` (bpp 4) into out (without the type byte).
void filter_row(int type, const std::uint8_t* row, const std::uint8_t* prev, std::size_t n, std::uint8_t* out) {
    for (std::size_t i = 0; i < n; ++i) {
        // Neighbours outside the patch count as 0. They are read from the unfiltered rows, because
        // the decoder has already rebuilt those bytes when it needs them.
        const int a = i >= 4 ? row[i - 4] : 0;
        const int b = prev ? prev[i] : 0;
        const int c = (prev && i >= 4) ? prev[i - 4] : 0;
        int pred = 0;
        switch (type) {
            case 1: pred = a; break;
            case 2: pred = b; break;
            case 3: pred = (a + b) / 2; break;
            case 4: pred = paeth(a, b, c); break;
            default: pred = 0; break;
        }
        // The cast keeps the difference modulo 256, which the decoder's addition undoes: 5 - 10 is
        // stored as 251, and 251 + 10 wraps back to 5.
        out[i] = static_cast<std::uint8_t>(row[i] - pred);
    }
}

// Filter choice: 0…4 one type for every row; 5 per row, the type whose
// output has the smallest sum of magnitudes (the usual heuristic).
constexpr int ADAPTIVE = 5;

// The result holds p.h rows, each one type byte followed by stride filtered bytes, which is the
// layout PNG expects inside the deflated data.
Bytes filtered(const Patch& p, int choice) {
    const std::size_t stride = static_cast<std::size_t>(p.w) * 4;
    Bytes out(static_cast<std::size_t>(p.h) * (stride + 1));
    Bytes trial(stride);
    for (int y = 0; y < p.h; ++y) {
        const std::uint8_t* row = p.rgba.data() + y * stride;
        const std::uint8_t* prev = y > 0 ? row - stride : nullptr;
        std::uint8_t* dst = out.data() + y * (stride + 1);
        int type = choice;
        if (choice == ADAPTIVE) {
            unsigned long best = ~0UL;
            for (int t = 0; t < 5; ++t) {
                filter_row(t, row, prev, stride, trial.data());
                unsigned long sum = 0;
                // Each byte is weighed as a signed difference, so 251 counts as 5 and 3 as 3. The
                // strict comparison below leaves a tie with the lower type.
                for (std::uint8_t v : trial) sum += v < 128 ? v : 256 - v;
                if (sum < best) {
                    best = sum;
                    type = t;
                }
            }
        }
        dst[0] = static_cast<std::uint8_t>(type);
        // Filtered again even after the adaptive search, since trial then holds the last type
        // tried, not necessarily the best.
        filter_row(type, row, prev, stride, dst + 1);
    }
    return out;
}

Bytes deflate_bytes(const Bytes& in, int level, int strategy) {
    z_stream zs{};
    // Window bits of 15 select the zlib wrapper that PNG requires, with the largest window; 9 is
    // the highest memory level.
    if (deflateInit2(&zs, level, Z_DEFLATED, 15, 9, strategy) != Z_OK) {
        throw std::runtime_error("APNG: zlib could not start");
    }
    // The bound depends on the settings given to deflateInit2, so it is asked for afterwards. It
    // covers the worst case, which lets one Z_FINISH call complete; any result other than
    // Z_STREAM_END is therefore an error.
    Bytes out(deflateBound(&zs, static_cast<uLong>(in.size())));
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    const std::size_t produced = zs.total_out;
    // Released before rc is checked, so that the throw does not leak zlib's state.
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) throw std::runtime_error("APNG: compression failed");
    out.resize(produced);
    return out;
}

// The optimised path makes twelve attempts, six filter choices by two strategies, and keeps the
// smallest. An empty best means nothing has been tried yet, as a finished zlib stream has at least
// a header.
Bytes compress_patch(const Patch& p, bool optimize) {
    if (!optimize) return deflate_bytes(filtered(p, ADAPTIVE), 6, Z_DEFAULT_STRATEGY);
    Bytes best;
    for (int choice = 0; choice <= ADAPTIVE; ++choice) {
        const Bytes raw = filtered(p, choice);
        for (int strategy : {Z_DEFAULT_STRATEGY, Z_FILTERED}) {
            Bytes z = deflate_bytes(raw, 9, strategy);
            if (best.empty() || z.size() < best.size()) best = std::move(z);
        }
    }
    return best;
}

// What frame `cur` must carry after `prev` has been shown: the rectangle of
// changed pixels, replacing the canvas there, or — when every changed pixel is
// opaque — blended over it with the unchanged pixels left transparent, which
// compresses better and decodes to the same pixels.
std::vector<Patch> delta_candidates(const Image& prev, const Image& cur) {
    const int w = cur.width(), h = cur.height();
    // The left and top bounds start past the image and the right and bottom ones before it, so the
    // first changed pixel sets all four; r still at -1 means identical frames. The bounds are
    // inclusive: columns 3 to 7 give a width of 7 - 3 + 1 = 5.
    int l = w, t = h, r = -1, b = -1;
    bool opaque_changes = true;
    for (int y = 0; y < h; ++y) {
        const auto* pa = reinterpret_cast<const std::uint8_t*>(prev.row(y));
        const auto* ca = reinterpret_cast<const std::uint8_t*>(cur.row(y));
        for (int x = 0; x < w; ++x) {
            if (std::memcmp(pa + x * 4, ca + x * 4, 4) != 0) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
                if (ca[x * 4 + 3] != 255) opaque_changes = false;
            }
        }
    }
    Patch src;
    if (r < 0) {
        // Nothing changed: one pixel replaced by itself.
        src.w = src.h = 1;
        // APNG does not allow an empty rectangle. src.x and src.y are still 0, so the top left
        // pixel is the one to copy.
        src.rgba.assign(cur.data(), cur.data() + 4);
        return {src};
    }
    src.x = l;
    src.y = t;
    src.w = r - l + 1;
    src.h = b - t + 1;
    src.rgba.resize(static_cast<std::size_t>(src.w) * src.h * 4);
    for (int y = 0; y < src.h; ++y) {
        std::memcpy(src.rgba.data() + static_cast<std::size_t>(y) * src.w * 4, cur.row(t + y) + l * 4,
                    static_cast<std::size_t>(src.w) * 4);
    }
    std::vector<Patch> out{src};
    if (opaque_changes) {
        Patch over = src;
        over.blend = BLEND_OVER;
        for (int y = 0; y < over.h; ++y) {
            for (int x = 0; x < over.w; ++x) {
                std::uint8_t* d = over.rgba.data() + (static_cast<std::size_t>(y) * over.w + x) * 4;
                // d still holds the current frame's pixel, so this compares both frames at canvas
                // position (l + x, t + y). Four zero bytes have alpha 0, which lets the canvas
                // show through.
                if (std::memcmp(prev.row(t + y) + (l + x) * 4, d, 4) == 0) std::memset(d, 0, 4);
            }
        }
        out.push_back(std::move(over));
    }
    return out;
}

Bytes fctl(std::uint32_t seq, const Patch& p, std::uint16_t delay_num) {
    Bytes d;
    put32(d, seq);
    put32(d, static_cast<std::uint32_t>(p.w));
    put32(d, static_cast<std::uint32_t>(p.h));
    put32(d, static_cast<std::uint32_t>(p.x));
    put32(d, static_cast<std::uint32_t>(p.y));
    put16(d, delay_num);
    put16(d, 1000);
    d.push_back(DISPOSE_NONE);
    d.push_back(p.blend);
    return d;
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

    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr;
    put32(ihdr, static_cast<std::uint32_t>(w));
    put32(ihdr, static_cast<std::uint32_t>(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, adaptive filtering, no interlace
    chunk(out, "IHDR", ihdr);
    Bytes actl;
    put32(actl, static_cast<std::uint32_t>(frames.size()));
    put32(actl, 0);  // loop for ever
    chunk(out, "acTL", actl);

    // Frames are compressed independently (in parallel), then written in order.
    std::vector<Patch> patches(frames.size());
    std::vector<Bytes> data(frames.size());
    // Each task writes only element k of the two vectors, so no lock is needed as long as they
    // keep their size here.
    parallel_for(frames.size(), [&](std::size_t k) {
        if (k == 0 || !options.optimize) {
            patches[k] = whole(frames[k]);
            data[k] = compress_patch(patches[k], options.optimize);
            return;
        }
        for (Patch& cand : delta_candidates(frames[k - 1], frames[k])) {
            Bytes cz = compress_patch(cand, true);
            // A tie keeps the earlier candidate, the replacing patch. Patch and bytes are stored
            // together because fctl must later describe the very rectangle and blend that were
            // compressed.
            if (data[k].empty() || cz.size() < data[k].size()) {
                data[k] = std::move(cz);
                patches[k] = std::move(cand);
            }
        }
    });

    // Numbering waits for this serial loop because fcTL and fdAT share one gapless sequence: two
    // frames use 0, 1 and 2.
    std::uint32_t seq = 0;
    for (std::size_t k = 0; k < frames.size(); ++k) {
        const Patch& patch = patches[k];
        const Bytes& z = data[k];
        chunk(out, "fcTL", fctl(seq++, patch, delay_num));
        if (k == 0) {
            chunk(out, "IDAT", z);  // the first frame is also the default image
        } else {
            Bytes fdat;
            put32(fdat, seq++);
            fdat.insert(fdat.end(), z.begin(), z.end());
            chunk(out, "fdAT", fdat);
        }
    }
    chunk(out, "IEND", {});
    return out;
}

}  // namespace elvarin
