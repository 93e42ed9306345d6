// Our strongest deflate: every position's matches are found once, then the
// cheapest parse under a bit-price model is found by dynamic programming and
// refined a few times with the prices its own statistics give; the parse is
// cut into the blocks whose own codes make it smallest, and each block is
// parsed again under its own statistics. Deterministic: integer choices and
// IEEE arithmetic in a fixed order.
#include <libdeflate.h>

#include <algorithm>
#include <cmath>
#include <limits>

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
                ++len;
                while (len < max_len && there[len] == here[len]) ++len;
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
std::vector<Symbol> cheapest_parse(const std::uint8_t* data, const MatchTable& matches, std::size_t begin, std::size_t end,
                                   const Prices& prices) {
    const std::size_t n = end - begin;
    std::vector<float> cost(n + 1, std::numeric_limits<float>::infinity());
    std::vector<Symbol> step(n + 1);
    cost[0] = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const float here = cost[i];
        const std::uint8_t byte = data[begin + i];
        if (here + prices.literal[byte] < cost[i + 1]) {
            cost[i + 1] = here + prices.literal[byte];
            step[i + 1] = {byte, 0};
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
        for (; e < e_end && shorter < room; ++e) {
            const Symbol m = matches.entries[e];
            const std::size_t longest = std::min<std::size_t>(m.length, room);
            const float base = here + prices.dist[static_cast<std::size_t>(dist_code(m.dist))];
            for (std::size_t l = shorter + 1; l <= longest; ++l) {
                const float c = base + prices.length[l];
                if (c < cost[i + l]) {
                    cost[i + l] = c;
                    step[i + l] = {static_cast<std::uint16_t>(l), m.dist};
                }
            }
            shorter = longest;
        }
    }
    std::vector<Symbol> out;
    for (std::size_t i = n; i > 0;) {
        const Symbol s = step[i];
        out.push_back(s);
        i -= s.dist ? s.length : 1;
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

// Where to cut a parse into blocks: at most CUT_POINTS evenly spaced
// candidate cuts, the set of them whose blocks cost least in total.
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
    std::vector<std::uint64_t> best(pieces + 1, std::numeric_limits<std::uint64_t>::max());
    std::vector<std::size_t> from(pieces + 1, 0);
    best[0] = 0;
    for (std::size_t q = 1; q <= pieces; ++q) {
        for (std::size_t p = 0; p < q; ++p) {
            Histogram h = prefix[q];
            h.add(prefix[p], -1);
            const std::uint64_t bits = best[p] + cheapest_block(h).bits;
            if (bits < best[q]) {
                best[q] = bits;
                from[q] = p;
            }
        }
    }
    std::vector<std::size_t> cuts;
    for (std::size_t q = pieces; q > 0; q = from[q]) cuts.push_back(at[q]);
    cuts.push_back(0);
    std::reverse(cuts.begin(), cuts.end());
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

std::vector<std::uint8_t> zlib_compress_optimal(const std::uint8_t* data, std::size_t size) {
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

}  // namespace elvarin
