// Our strongest deflate: every position's matches are found once, then the
// cheapest parse under a bit-price model is found by dynamic programming and
// refined a few times with the prices its own statistics give; the parse is
// cut into the blocks whose own codes make it smallest, and each block is
// parsed again under its own statistics. Deterministic: integer choices and
// IEEE arithmetic in a fixed order.
#include <libdeflate.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

#include "imaging/deflate.h"
#include "imaging/deflate_blocks_p.h"

namespace elvarin {

namespace {

using namespace detail;

// For each position, the matches worth pricing: lengths up to `length` at
// `dist`, lengths above the previous entry's; each entry with a dearer
// distance code than the one before (a nearer match of the same code would
// cost the same and is shorter).
struct MatchTable {
    std::vector<std::uint32_t> first;  // entries of position i: [first[i], first[i + 1])
    std::vector<Symbol> entries;
};

constexpr int HASH_BITS = 16;

std::uint32_t hash3(const std::uint8_t* p) {
    const std::uint32_t v = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

// Records a match of `len` at `dist`: entries of the same or a dearer
// distance code that it also covers are dropped.
void add_match(MatchTable& t, std::uint32_t first, std::size_t len, std::size_t dist) {
    const int code = dist_code(static_cast<int>(dist));
    while (t.entries.size() > first && dist_code(t.entries.back().dist) >= code) t.entries.pop_back();
    t.entries.push_back({static_cast<std::uint16_t>(len), static_cast<std::uint16_t>(dist)});
}

// The length of the match of `a` and `b`, known to be at least `len`, at
// most `max_len`: eight bytes at a time.
std::size_t extend_match(const std::uint8_t* a, const std::uint8_t* b, std::size_t len, std::size_t max_len) {
    while (len + 8 <= max_len) {
        std::uint64_t x = 0, y = 0;
        std::memcpy(&x, a + len, 8);
        std::memcpy(&y, b + len, 8);
        if (x != y) {
            if constexpr (std::endian::native == std::endian::little) return len + static_cast<std::size_t>(std::countr_zero(x ^ y) / 8);
            break;
        }
        len += 8;
    }
    while (len < max_len && a[len] == b[len]) ++len;
    return len;
}

// Binary trees of the earlier positions, one per hash of three bytes, sorted
// by the bytes that follow: walking down one meets the longest matches first,
// whatever their distance (a hash chain meets only the nearest).
MatchTable find_matches(const std::uint8_t* data, std::size_t n, int search_depth) {
    MatchTable t;
    t.first.resize(n + 1);
    t.entries.reserve(n * 2);
    constexpr std::int32_t NONE = -1;
    std::vector<std::int32_t> head(std::size_t{1} << HASH_BITS, NONE);
    std::vector<std::int32_t> child(2 * n, NONE);
    for (std::size_t i = 0; i < n; ++i) {
        t.first[i] = static_cast<std::uint32_t>(t.entries.size());
        if (i + MIN_MATCH > n) continue;
        const std::size_t max_len = std::min<std::size_t>(MAX_MATCH, n - i);
        const std::uint8_t* here = data + i;
        const std::uint32_t h = hash3(here);
        std::int32_t node = head[h];
        head[h] = static_cast<std::int32_t>(i);
        std::int32_t* lt = &child[2 * i];
        std::int32_t* gt = &child[2 * i + 1];
        std::size_t lt_len = 0, gt_len = 0, len = 0, best = MIN_MATCH - 1;
        for (int depth = search_depth;; ) {
            if (node == NONE || i - static_cast<std::size_t>(node) > WINDOW || depth-- == 0) {
                *lt = *gt = NONE;
                break;
            }
            const std::uint8_t* there = data + node;
            if (there[len] == here[len]) {
                len = extend_match(here, there, len + 1, max_len);
                if (len > best) {
                    best = len;
                    add_match(t, t.first[i], len, i - static_cast<std::size_t>(node));
                }
                if (len >= max_len) {
                    *lt = child[2 * static_cast<std::size_t>(node)];
                    *gt = child[2 * static_cast<std::size_t>(node) + 1];
                    break;
                }
            }
            if (there[len] < here[len]) {
                *lt = node;
                lt = &child[2 * static_cast<std::size_t>(node) + 1];
                node = *lt;
                lt_len = len;
                len = std::min(len, gt_len);
            } else {
                *gt = node;
                gt = &child[2 * static_cast<std::size_t>(node)];
                node = *gt;
                gt_len = len;
                len = std::min(len, lt_len);
            }
        }
    }
    t.first[n] = static_cast<std::uint32_t>(t.entries.size());
    return t;
}

// Bits per literal, per match length (its symbol and extra bits) and per
// distance code (with extra bits).
struct Prices {
    std::array<float, 256> literal{};
    std::array<float, MAX_MATCH + 1> length{};
    std::array<float, DIST_SYMBOLS> dist{};
};

Prices prices_of(const BlockCode& code) {
    Prices p;
    for (int s = 0; s < 256; ++s) p.literal[static_cast<std::size_t>(s)] = code.litlen[static_cast<std::size_t>(s)];
    for (int l = MIN_MATCH; l <= MAX_MATCH; ++l) {
        p.length[static_cast<std::size_t>(l)] =
            static_cast<float>(code.litlen[static_cast<std::size_t>(length_symbol(l))] + length_extra_bits(l));
    }
    for (int d = 0; d < DIST_SYMBOLS; ++d) {
        p.dist[static_cast<std::size_t>(d)] = static_cast<float>(code.dist[static_cast<std::size_t>(d)] + dist_extra_bits_of_code(d));
    }
    return p;
}

// Prices from a parse's statistics: each symbol its information content, an
// unseen one a little more than the rarest could have.
Prices prices_of(const Histogram& h) {
    auto bits = [](auto counts, std::size_t size, auto out) {
        double total = 0;
        for (std::size_t s = 0; s < size; ++s) total += counts[s];
        const double log_total = std::log2(std::max(total, 1.0));
        for (std::size_t s = 0; s < size; ++s) {
            out[s] = static_cast<float>(counts[s] ? log_total - std::log2(static_cast<double>(counts[s])) : log_total + 1.0);
        }
    };
    std::array<std::uint32_t, LITLEN_SYMBOLS> litlen = h.litlen;
    litlen[END_OF_BLOCK] = 1;
    std::array<float, LITLEN_SYMBOLS> litlen_bits{};
    std::array<float, DIST_SYMBOLS> dist_bits{};
    bits(litlen, litlen.size(), litlen_bits.data());
    bits(h.dist, h.dist.size(), dist_bits.data());
    Prices p;
    std::copy_n(litlen_bits.begin(), 256, p.literal.begin());
    for (int l = MIN_MATCH; l <= MAX_MATCH; ++l) {
        p.length[static_cast<std::size_t>(l)] = litlen_bits[static_cast<std::size_t>(length_symbol(l))] + static_cast<float>(length_extra_bits(l));
    }
    for (int d = 0; d < DIST_SYMBOLS; ++d) {
        p.dist[static_cast<std::size_t>(d)] = dist_bits[static_cast<std::size_t>(d)] + static_cast<float>(dist_extra_bits_of_code(d));
    }
    return p;
}

// The cheapest parse of data[begin, end) under `prices` (matches may not
// reach past `end`).
// GCC's -O2 vectorises only loops of known length: the relaxing loop below
// is 1.3 times quicker vectorised (clang vectorises it at -O2).
#if defined(__GNUC__) && !defined(__clang__)
#define VECTORISED_LOOPS __attribute__((optimize("vect-cost-model=dynamic")))
#else
#define VECTORISED_LOOPS
#endif

VECTORISED_LOOPS std::vector<Symbol> cheapest_parse(const std::uint8_t* data, const MatchTable& matches, std::size_t begin, std::size_t end,
                                   const Prices& prices) {
    const std::size_t n = end - begin;
    std::vector<float> cost(n + MAX_MATCH + 1, std::numeric_limits<float>::infinity());
    // How each position is best reached: length | distance << 16 (distance 0: a byte).
    std::vector<std::uint32_t> step(n + MAX_MATCH + 1, 0);
    cost[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float here = cost[i];
        const std::uint8_t byte = data[begin + i];
        if (here + prices.literal[byte] < cost[i + 1]) {
            cost[i + 1] = here + prices.literal[byte];
            step[i + 1] = byte;
        }
        const std::size_t room = n - i;
        std::size_t shorter = MIN_MATCH - 1;
        std::uint32_t e = matches.first[begin + i];
        const std::uint32_t e_end = matches.first[begin + i + 1];
        // Deep in a stretch that repeats (the longest match here and one byte
        // back both of the greatest length), only the longest is priced: a
        // shorter one lands where the stretch's other positions reach anyway.
        if (e != e_end && matches.entries[e_end - 1].length == MAX_MATCH && room >= MAX_MATCH && i > 0 &&
            matches.first[begin + i - 1] != e && matches.entries[e - 1].length == MAX_MATCH) {
            e = e_end - 1;
            shorter = MAX_MATCH - 1;
        }
        float* const reach = cost.data() + i;
        std::uint32_t* const how = step.data() + i;
        for (; e < e_end && shorter < room; ++e) {
            const Symbol m = matches.entries[e];
            const std::size_t longest = std::min<std::size_t>(m.length, room);
            const float base = here + prices.dist[static_cast<std::size_t>(dist_code(m.dist))];
            const std::uint32_t tag = static_cast<std::uint32_t>(m.dist) << 16;
            // Branch-free so that the compiler vectorises it.
            for (std::size_t l = shorter + 1; l <= longest; ++l) {
                const float c = base + prices.length[l];
                const float old = reach[l];
                const std::uint32_t better = 0u - static_cast<std::uint32_t>(c < old);
                reach[l] = c < old ? c : old;
                how[l] = (how[l] & ~better) | ((tag | static_cast<std::uint32_t>(l)) & better);
            }
            shorter = longest;
        }
    }
    std::vector<Symbol> out;
    for (std::size_t i = n; i > 0;) {
        const std::uint32_t s = step[i];
        const Symbol sym{static_cast<std::uint16_t>(s & 0xffff), static_cast<std::uint16_t>(s >> 16)};
        out.push_back(sym);
        i -= sym.dist ? sym.length : 1;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

Histogram histogram_of(std::span<const Symbol> symbols) {
    Histogram h;
    for (const Symbol& s : symbols) h.add(s);
    return h;
}

std::size_t bytes_of(std::span<const Symbol> symbols) {
    std::size_t n = 0;
    for (const Symbol& s : symbols) n += s.dist ? s.length : 1;
    return n;
}

// Where to cut a parse into blocks: among CUT_POINTS evenly spaced
// candidates, the cut that makes the two sides cheapest, if cheaper than no
// cut, then the same on each side (a fraction of the work of trying every
// set of cuts, and as small on picture rows).
constexpr std::size_t CUT_POINTS = 32;
constexpr std::size_t MIN_BLOCK_SYMBOLS = 128;

std::vector<std::size_t> block_cuts(std::span<const Symbol> symbols) {
    const std::size_t pieces = std::clamp<std::size_t>(symbols.size() / MIN_BLOCK_SYMBOLS, 1, CUT_POINTS);
    std::vector<std::size_t> at(pieces + 1);
    for (std::size_t k = 0; k <= pieces; ++k) at[k] = symbols.size() * k / pieces;
    std::vector<Histogram> prefix(pieces + 1);
    for (std::size_t k = 0; k < pieces; ++k) {
        prefix[k + 1] = prefix[k];
        prefix[k + 1].add(histogram_of(symbols.subspan(at[k], at[k + 1] - at[k])), 1);
    }
    auto bits = [&](std::size_t p, std::size_t q) {
        Histogram h = prefix[q];
        h.add(prefix[p], -1);
        return cheapest_block(h).bits;
    };
    std::vector<std::size_t> cuts{0};
    // Pieces [p, q) whose whole cost is `whole`, left to right.
    std::vector<std::tuple<std::size_t, std::size_t, std::uint64_t>> todo{{0, pieces, bits(0, pieces)}};
    while (!todo.empty()) {
        auto [p, q, whole] = todo.back();
        todo.pop_back();
        std::uint64_t best = whole, best_left = 0, best_right = 0;
        std::size_t cut = p;
        for (std::size_t c = p + 1; c < q; ++c) {
            const std::uint64_t left = bits(p, c), right = bits(c, q);
            if (left + right < best) {
                best = left + right;
                best_left = left;
                best_right = right;
                cut = c;
            }
        }
        if (cut == p) {
            cuts.push_back(at[q]);
            continue;
        }
        todo.emplace_back(cut, q, best_right);
        todo.emplace_back(p, cut, best_left);
    }
    return cuts;
}

// Refines one block's parse under its own statistics, keeping the cheapest.
constexpr int BLOCK_PASSES = 2;

std::vector<Symbol> refine_block(const std::uint8_t* data, const MatchTable& matches, std::size_t begin, std::vector<Symbol> parse) {
    const std::size_t end = begin + bytes_of(parse);
    Histogram h = histogram_of(parse);
    std::uint64_t bits = cheapest_block(h).bits;
    for (int pass = 0; pass < BLOCK_PASSES; ++pass) {
        std::vector<Symbol> next = cheapest_parse(data, matches, begin, end, prices_of(h));
        Histogram next_h = histogram_of(next);
        const std::uint64_t next_bits = cheapest_block(next_h).bits;
        if (next_bits >= bits) break;
        parse = std::move(next);
        h = next_h;
        bits = next_bits;
    }
    return parse;
}

constexpr int SEARCH_DEPTH = 256;

}  // namespace

std::vector<std::uint8_t> detail::optimal_zlib_stream(const std::uint8_t* data, std::size_t size) {
    BitWriter out;
    out.put(0x78, 8);
    out.put(0xda, 8);
    const MatchTable matches = find_matches(data, size, SEARCH_DEPTH);
    std::vector<Symbol> parse = cheapest_parse(data, matches, 0, size, prices_of(fixed_code()));
    const std::vector<std::size_t> cuts = block_cuts(parse);
    std::size_t pos = 0;
    for (std::size_t b = 0; b + 1 < cuts.size(); ++b) {
        const std::vector<Symbol> block =
            refine_block(data, matches, pos, {parse.begin() + static_cast<std::ptrdiff_t>(cuts[b]), parse.begin() + static_cast<std::ptrdiff_t>(cuts[b + 1])});
        const std::size_t bytes = bytes_of(block);
        const bool last = b + 2 >= cuts.size();
        const BlockChoice choice = cheapest_block(histogram_of(block));
        // A stored block costs its aligned header and every byte.
        const std::uint64_t stored_bits = 3 + 7 + 32 * ((bytes + 65534) / 65535 + (bytes == 0)) + 8 * bytes;
        if (stored_bits < choice.bits) write_stored(out, data + pos, bytes, last);
        else write_block(out, choice, block, last);
        pos += bytes;
    }
    out.align();
    const std::uint32_t adler = libdeflate_adler32(1, data, size);
    for (int shift = 24; shift >= 0; shift -= 8) out.put((adler >> shift) & 0xff, 8);
    return std::move(out.bytes());
}

namespace {

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Whether the stream inflates to exactly the input, read by a decoder that is
// not ours.
bool inflates_back(const std::vector<std::uint8_t>& stream, const std::uint8_t* data, std::size_t size) {
    thread_local std::unique_ptr<libdeflate_decompressor, DecompressorFree> decoder(libdeflate_alloc_decompressor());
    if (!decoder) return false;
    std::vector<std::uint8_t> back(size);
    std::size_t got = 0;
    return libdeflate_zlib_decompress(decoder.get(), stream.data(), stream.size(), back.data(), size, &got) ==
               LIBDEFLATE_SUCCESS &&
           got == size && std::equal(back.begin(), back.end(), data);
}

}  // namespace

// Our own encoder is checked on every stream it writes: a fault in it must
// cost a few bytes of size, never an icon that does not decode.
std::vector<std::uint8_t> zlib_compress_optimal(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> stream = detail::optimal_zlib_stream(data, size);
    if (inflates_back(stream, data, size)) return stream;
    return zlib_compress(data, size, DEFLATE_LEVEL_MAX);
}

}  // namespace elvarin
