/*
 * Turns parsed symbols into deflate blocks and computes their exact size beforehand. A Histogram
 * counts the symbols, cheapest_block derives a dynamic and a fixed code from it and keeps the
 * smaller, and write_block emits the symbols with that choice through a BitWriter. Sizing and
 * writing both go through plan_header, so the predicted header size matches what is written. The
 * histogram must cover the same symbols that are later written, because a symbol it did not count
 * may have no code.
 */
#include "imaging/deflate_blocks_p.h"

#include <algorithm>
#include <numeric>

namespace elvarin::detail {

namespace {

constexpr std::uint16_t LENGTH_BASE[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t LENGTH_EXTRA[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t DIST_BASE[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t DIST_EXTRA[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the header lists the code-length code's lengths.
constexpr std::uint8_t CODE_LENGTH_ORDER[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
constexpr int CODE_LENGTH_SYMBOLS = 19;

// Lookup tables that replace a search through the base arrays. Distances above 512 can share one
// entry per 256 because their codes start on such boundaries and span whole steps: distance 1000
// gives 999 >> 8 = 3, which stands for 769…1024, code 19.
struct LengthTables {
    std::array<std::uint8_t, MAX_MATCH + 1> code{};   // length → index into LENGTH_BASE
    std::array<std::uint8_t, 512> dist_low{};        // dist − 1 → code, for dist ≤ 512
    std::array<std::uint8_t, 256> dist_high{};       // (dist − 1) >> 8 → code, above
    LengthTables() {
        for (int c = 0; c < 29; ++c) {
            const int end = c + 1 < 29 ? LENGTH_BASE[c + 1] : MAX_MATCH + 1;
            for (int l = LENGTH_BASE[c]; l < end && l <= MAX_MATCH; ++l) code[static_cast<std::size_t>(l)] = static_cast<std::uint8_t>(c);
        }
        // Length 258 has a code of its own without extra bits, although code 27 with its five
        // extra bits could also reach it.
        code[MAX_MATCH] = 28;
        for (int c = 0; c < 30; ++c) {
            const int end = c + 1 < 30 ? DIST_BASE[c + 1] : WINDOW + 1;
            for (int d = DIST_BASE[c]; d < end; ++d) {
                if (d <= 512) dist_low[static_cast<std::size_t>(d - 1)] = static_cast<std::uint8_t>(c);
                else dist_high[static_cast<std::size_t>((d - 1) >> 8)] = static_cast<std::uint8_t>(c);
            }
        }
    }
};
const LengthTables TABLES;

// Run-length tokens of a list of code lengths: the code-length symbol and
// its extra bits' value.
struct LengthToken {
    std::uint8_t symbol;
    std::uint8_t extra;
};
constexpr int token_extra_bits(int symbol) { return symbol == 16 ? 2 : symbol == 17 ? 3 : symbol == 18 ? 7 : 0; }

// Splits each run of equal lengths into the repeats the format offers. 150 zeros become two
// symbols 18, for 138 and 12; nine 8s become one plain 8, a symbol 16 for six more, and two plain
// 8s.
void run_length_tokens(std::span<const std::uint8_t> lengths, std::vector<LengthToken>& out) {
    for (std::size_t i = 0; i < lengths.size();) {
        const std::uint8_t v = lengths[i];
        std::size_t run = 1;
        while (i + run < lengths.size() && lengths[i + run] == v) ++run;
        std::size_t left = run;
        if (v == 0) {
            while (left >= 11) {
                const std::size_t take = std::min<std::size_t>(left, 138);
                out.push_back({18, static_cast<std::uint8_t>(take - 11)});
                left -= take;
            }
            if (left >= 3) {
                out.push_back({17, static_cast<std::uint8_t>(left - 3)});
                left = 0;
            }
        } else {
            // Symbol 16 repeats the preceding length, so the value itself has to be sent once
            // first.
            out.push_back({v, 0});
            --left;
            while (left >= 3) {
                const std::size_t take = std::min<std::size_t>(left, 6);
                out.push_back({16, static_cast<std::uint8_t>(take - 3)});
                left -= take;
            }
        }
        // What is left is too short for a repeat symbol, at most two entries.
        for (; left > 0; --left) out.push_back({v, 0});
        i += run;
    }
}

// How a dynamic header describes a code.
struct HeaderPlan {
    int litlen_count = 257, dist_count = 1, length_code_count = 4;
    std::vector<LengthToken> tokens;
    std::array<std::uint8_t, CODE_LENGTH_SYMBOLS> length_code{};
};

// Works out everything a dynamic header sends, in the order it depends on: trimmed code lengths,
// their run-length tokens, then a prefix code for the tokens themselves.
HeaderPlan plan_header(const BlockCode& code) {
    HeaderPlan p;
    p.tokens.reserve(LITLEN_SYMBOLS + DIST_SYMBOLS);
    // Starts at 286, not at the array's 288 entries: the last two exist for the fixed code only.
    // Trailing unused symbols are dropped, but never below the 257 the header can express.
    p.litlen_count = LITLEN_SYMBOLS;
    while (p.litlen_count > 257 && code.litlen[static_cast<std::size_t>(p.litlen_count - 1)] == 0) --p.litlen_count;
    p.dist_count = DIST_SYMBOLS;
    while (p.dist_count > 1 && code.dist[static_cast<std::size_t>(p.dist_count - 1)] == 0) --p.dist_count;
    // Each part on its own: some decoders refuse a repeat crossing from one to the other.
    run_length_tokens(std::span(code.litlen).first(static_cast<std::size_t>(p.litlen_count)), p.tokens);
    run_length_tokens(std::span(code.dist).first(static_cast<std::size_t>(p.dist_count)), p.tokens);
    std::array<std::uint32_t, CODE_LENGTH_SYMBOLS> counts{};
    for (const LengthToken& t : p.tokens) ++counts[t.symbol];
    // Seven is the limit because each of these lengths is sent in 3 bits.
    code_lengths(counts, 7, p.length_code);
    p.length_code_count = CODE_LENGTH_SYMBOLS;
    while (p.length_code_count > 4 && p.length_code[CODE_LENGTH_ORDER[p.length_code_count - 1]] == 0) --p.length_code_count;
    return p;
}

// Canonical codes, bit-reversed as the format sends them.
template <std::size_t N>
std::array<std::uint16_t, N> canonical_codes(const std::array<std::uint8_t, N>& lengths) {
    std::array<std::uint16_t, 16> count{}, next{};
    for (std::uint8_t l : lengths) ++count[l];
    // Unused symbols must not take up code space, or the first code of each length would shift.
    count[0] = 0;
    std::uint16_t code = 0;
    for (int b = 1; b < 16; ++b) {
        // The first code of each length follows the last one of the length before, with a bit
        // appended. Lengths {2, 1, 3, 3} give first codes 0, 2 and 6 for one, two and three bits.
        code = static_cast<std::uint16_t>((code + count[static_cast<std::size_t>(b - 1)]) << 1);
        next[static_cast<std::size_t>(b)] = code;
    }
    std::array<std::uint16_t, N> out{};
    for (std::size_t s = 0; s < N; ++s) {
        const int l = lengths[s];
        if (l == 0) continue;
        const std::uint16_t c = next[static_cast<std::size_t>(l)]++;
        std::uint16_t r = 0;
        // BitWriter sends low bits first while prefix codes are read from their top bit, so each
        // code is mirrored: 110 is stored as 011.
        for (int b = 0; b < l; ++b) r = static_cast<std::uint16_t>(r | (((c >> b) & 1) << (l - 1 - b)));
        out[s] = r;
    }
    return out;
}

}  // namespace

// Valid for lengths 3…258; the table is indexed without a check, here and in the functions below.
int length_symbol(int length) { return 257 + TABLES.code[static_cast<std::size_t>(length)]; }
int length_extra_bits(int length) { return LENGTH_EXTRA[TABLES.code[static_cast<std::size_t>(length)]]; }
int dist_code(int dist) {
    return dist <= 512 ? TABLES.dist_low[static_cast<std::size_t>(dist - 1)] : TABLES.dist_high[static_cast<std::size_t>((dist - 1) >> 8)];
}
int dist_extra_bits_of_code(int code) { return DIST_EXTRA[code]; }

// The end-of-block symbol is not counted here; dynamic_code and symbol_bits account for it.
void Histogram::add(const Symbol& s) {
    if (s.dist == 0) {
        ++litlen[s.length];
        return;
    }
    ++litlen[static_cast<std::size_t>(length_symbol(s.length))];
    const int d = dist_code(s.dist);
    ++dist[static_cast<std::size_t>(d)];
    extra_bits += static_cast<std::uint64_t>(length_extra_bits(s.length) + DIST_EXTRA[d]);
}

// Sign +1 merges and −1 removes. The cast of −1 wraps, and unsigned arithmetic wraps back to the
// exact difference as long as other is contained in this histogram.
void Histogram::add(const Histogram& other, int sign) {
    for (std::size_t i = 0; i < litlen.size(); ++i) litlen[i] += static_cast<std::uint32_t>(sign) * other.litlen[i];
    for (std::size_t i = 0; i < dist.size(); ++i) dist[i] += static_cast<std::uint32_t>(sign) * other.dist[i];
    extra_bits += static_cast<std::uint64_t>(static_cast<std::int64_t>(sign)) * other.extra_bits;
}

// Builds a Huffman code and, if it is deeper than limit, reshapes it. Counts {5, 1, 1, 2} give
// lengths {1, 3, 3, 2}. Needs at most 288 counts, room for at least two lengths, and no more used
// symbols than limit bits can tell apart.
void code_lengths(std::span<const std::uint32_t> counts, int limit, std::span<std::uint8_t> lengths) {
    std::fill(lengths.begin(), lengths.end(), 0);
    // Count above, symbol below: one integer sort orders by count, then symbol.
    constexpr std::size_t MOST = LITLEN_SYMBOLS + 2;
    std::array<std::uint64_t, MOST> leaves;
    std::size_t m = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        // Symbols with a zero count get no leaf and keep length 0, meaning no code.
        if (counts[s]) leaves[m++] = static_cast<std::uint64_t>(counts[s]) << 16 | s;
    }
    if (m < 2) {
        // One symbol or none: two codes of one bit, the used one and a neighbour.
        const std::size_t used = m == 0 ? 0 : leaves[0] & 0xffff;
        lengths[used] = 1;
        lengths[used == 0 ? 1 : 0] = 1;
        return;
    }
    std::sort(leaves.begin(), leaves.begin() + static_cast<std::ptrdiff_t>(m));
    auto symbol = [&](std::size_t i) { return static_cast<std::size_t>(leaves[i] & 0xffff); };
    // Two-queue Huffman: leaves in order, internal nodes in order of creation.
    std::array<std::uint64_t, 2 * MOST> weight;
    std::array<std::uint16_t, 2 * MOST> parent;
    for (std::size_t i = 0; i < m; ++i) weight[i] = leaves[i] >> 16;
    std::size_t leaf = 0, inner = m;
    // Takes the lighter head of the two queues; inner >= next means no finished internal node is
    // waiting. On a tie the leaf goes first, which keeps the tree shallower.
    auto take = [&](std::size_t next) {
        if (leaf < m && (inner >= next || weight[leaf] <= weight[inner])) return leaf++;
        return inner++;
    };
    for (std::size_t next = m; next < 2 * m - 1; ++next) {
        const std::size_t a = take(next), b = take(next);
        weight[next] = weight[a] + weight[b];
        parent[a] = parent[b] = static_cast<std::uint16_t>(next);
    }
    std::array<int, 2 * MOST> depth;
    depth[2 * m - 2] = 0;
    // A parent always has a higher index than its children, so going down from the root finds each
    // parent's depth already set.
    for (std::size_t k = 2 * m - 2; k-- > 0;) depth[k] = depth[parent[k]] + 1;
    int longest = 0;
    for (std::size_t i = 0; i < m; ++i) longest = std::max(longest, depth[i]);
    if (longest <= limit) {
        for (std::size_t i = 0; i < m; ++i) lengths[symbol(i)] = static_cast<std::uint8_t>(depth[i]);
        return;
    }
    // Too deep: move leaves up level by level keeping the code complete, then
    // give the shortest lengths to the most frequent symbols.
    std::array<int, 2 * MOST> per_length{};
    for (std::size_t i = 0; i < m; ++i) ++per_length[static_cast<std::size_t>(depth[i])];
    for (int i = longest; i > limit; --i) {
        // Removes two leaves at depth i: one takes their parent's place, the other joins a leaf
        // from level j, and both sit at j + 1. The number of leaves and the code space stay the
        // same. With depths 3, 3, 2, 1 and a limit of 2, the result is four codes of 2 bits.
        while (per_length[static_cast<std::size_t>(i)] > 0) {
            int j = i - 2;
            while (per_length[static_cast<std::size_t>(j)] == 0) --j;
            per_length[static_cast<std::size_t>(i)] -= 2;
            per_length[static_cast<std::size_t>(i - 1)] += 1;
            per_length[static_cast<std::size_t>(j + 1)] += 2;
            per_length[static_cast<std::size_t>(j)] -= 1;
        }
    }
    std::size_t i = 0;
    // Leaves are sorted by rising count, so handing out the longest lengths first leaves the
    // shortest for the most frequent symbols.
    for (int l = limit; l >= 1; --l) {
        for (int k = 0; k < per_length[static_cast<std::size_t>(l)]; ++k) lengths[symbol(i++)] = static_cast<std::uint8_t>(l);
    }
}

BlockCode dynamic_code(const Histogram& h) {
    BlockCode code;
    std::array<std::uint32_t, LITLEN_SYMBOLS> litlen = h.litlen;
    // Every block ends with this symbol exactly once, so it needs a code even though the histogram
    // leaves it out; the copy keeps h unchanged.
    litlen[END_OF_BLOCK] = 1;
    code_lengths(litlen, 15, std::span(code.litlen).first(LITLEN_SYMBOLS));
    code_lengths(h.dist, 15, code.dist);
    return code;
}

// The two lengths past the real symbols matter to canonical_codes: they bring the 8-bit codes to
// 152, so the 9-bit ones start at (48 + 152) × 2 = 400, not 396.
BlockCode fixed_code() {
    BlockCode code;
    for (int s = 0; s < LITLEN_SYMBOLS + 2; ++s) {
        code.litlen[static_cast<std::size_t>(s)] = static_cast<std::uint8_t>(s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8);
    }
    code.dist.fill(5);
    return code;
}

// Adds the three count fields, 3 bits per code-length length, then each token's code and extra
// bits, in step with what write_block puts out.
std::uint64_t dynamic_header_bits(const BlockCode& code) {
    const HeaderPlan p = plan_header(code);
    std::uint64_t bits = 5 + 5 + 4 + 3 * static_cast<std::uint64_t>(p.length_code_count);
    for (const LengthToken& t : p.tokens) bits += static_cast<std::uint64_t>(p.length_code[t.symbol] + token_extra_bits(t.symbol));
    return bits;
}

std::uint64_t symbol_bits(const Histogram& h, const BlockCode& code) {
    std::uint64_t bits = h.extra_bits + code.litlen[END_OF_BLOCK];
    for (std::size_t s = 0; s < h.litlen.size(); ++s) bits += static_cast<std::uint64_t>(h.litlen[s]) * code.litlen[s];
    for (std::size_t s = 0; s < h.dist.size(); ++s) bits += static_cast<std::uint64_t>(h.dist[s]) * code.dist[s];
    return bits;
}

// Both sizes include the 3 block bits, and a tie goes to dynamic. An empty histogram picks fixed:
// 3 bits plus a 7-bit end of block, 10 in all. Stored blocks are not weighed here.
BlockChoice cheapest_block(const Histogram& h) {
    BlockChoice dynamic{BlockType::dynamic, dynamic_code(h), 0};
    dynamic.bits = 3 + dynamic_header_bits(dynamic.code) + symbol_bits(h, dynamic.code);
    BlockChoice fixed{BlockType::fixed, fixed_code(), 0};
    fixed.bits = 3 + symbol_bits(h, fixed.code);
    return fixed.bits < dynamic.bits ? fixed : dynamic;
}

// Fewer than 8 bits wait between calls, so up to 32 new ones fit easily. Bits above count must be
// zero, or they would be mixed into the next value. Putting 1 in one bit, then 2 in two bits,
// leaves 101 in binary.
void BitWriter::put(std::uint32_t bits, int count) {
    pending_ |= static_cast<std::uint64_t>(bits) << pending_count_;
    pending_count_ += count;
    while (pending_count_ >= 8) {
        out_.push_back(static_cast<std::uint8_t>(pending_));
        pending_ >>= 8;
        pending_count_ -= 8;
    }
}

// Fills the current byte with zero bits and does nothing on a byte boundary. Until then the last
// partial byte is missing from bytes().
void BitWriter::align() {
    if (pending_count_ > 0) put(0, 8 - pending_count_);
}

void write_block(BitWriter& out, const BlockChoice& choice, std::span<const Symbol> symbols, bool final_block) {
    out.put(final_block ? 1 : 0, 1);
    out.put(choice.type == BlockType::fixed ? 1 : 2, 2);
    if (choice.type == BlockType::dynamic) {
        const HeaderPlan p = plan_header(choice.code);
        out.put(static_cast<std::uint32_t>(p.litlen_count - 257), 5);
        out.put(static_cast<std::uint32_t>(p.dist_count - 1), 5);
        out.put(static_cast<std::uint32_t>(p.length_code_count - 4), 4);
        for (int i = 0; i < p.length_code_count; ++i) out.put(p.length_code[CODE_LENGTH_ORDER[i]], 3);
        const auto length_codes = canonical_codes(p.length_code);
        for (const LengthToken& t : p.tokens) {
            out.put_code(length_codes[t.symbol], p.length_code[t.symbol]);
            if (const int extra = token_extra_bits(t.symbol)) out.put(t.extra, extra);
        }
    }
    // Codes are derived from the lengths alone, as a decoder does, so the choice carries no code
    // values.
    const auto litlen = canonical_codes(choice.code.litlen);
    const auto dist = canonical_codes(choice.code.dist);
    for (const Symbol& s : symbols) {
        if (s.dist == 0) {
            out.put_code(litlen[s.length], choice.code.litlen[s.length]);
            continue;
        }
        const std::size_t l = TABLES.code[s.length];
        out.put_code(litlen[257 + l], choice.code.litlen[257 + l]);
        // A match of length 20 at distance 1000 sends symbol 269 with 1 in two extra bits, then
        // distance code 19 with 231 in eight.
        if (LENGTH_EXTRA[l]) out.put(static_cast<std::uint32_t>(s.length - LENGTH_BASE[l]), LENGTH_EXTRA[l]);
        const auto d = static_cast<std::size_t>(dist_code(s.dist));
        out.put_code(dist[d], choice.code.dist[d]);
        if (DIST_EXTRA[d]) out.put(static_cast<std::uint32_t>(s.dist - DIST_BASE[d]), DIST_EXTRA[d]);
    }
    out.put_code(litlen[END_OF_BLOCK], choice.code.litlen[END_OF_BLOCK]);
}

// Cuts the data at 65535 bytes, the most a 16-bit length holds: 70000 bytes become blocks of 65535
// and 4465, and only the second can be final. Empty data still writes one empty block, since the
// loop body runs before its test.
void write_stored(BitWriter& out, const std::uint8_t* data, std::size_t size, bool final_block) {
    std::size_t done = 0;
    do {
        const std::size_t chunk = std::min<std::size_t>(size - done, 65535);
        const bool last = done + chunk == size;
        out.put(final_block && last ? 1 : 0, 1);
        out.put(0, 2);
        // The length must start on a byte boundary, so the rest of the header byte is skipped.
        out.align();
        out.put(static_cast<std::uint32_t>(chunk), 16);
        // The format repeats the length with its bits inverted, as a check: 5 is followed by
        // 0xfffa.
        out.put(static_cast<std::uint32_t>(~chunk & 0xffff), 16);
        for (std::size_t i = 0; i < chunk; ++i) out.put(data[done + i], 8);
        done += chunk;
    } while (done < size);
}

}  // namespace elvarin::detail
