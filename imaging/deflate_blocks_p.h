#pragma once
// The deflate format's pieces for our own block writer: the length and
// distance codes, prefix-code lengths under a length limit, the exact size of
// a block under each block type, and the bit writer that emits it. Private to
// imaging/deflate_optimal.cpp, its tests and its fuzz target.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace elvarin::detail {

inline constexpr int LITLEN_SYMBOLS = 286;  // 0–255 bytes, 256 end of block, 257–285 lengths
inline constexpr int DIST_SYMBOLS = 30;
inline constexpr int END_OF_BLOCK = 256;
inline constexpr int MIN_MATCH = 3;
inline constexpr int MAX_MATCH = 258;
inline constexpr int WINDOW = 32768;

// One symbol of a parse: a byte (dist 0) or a match of `length` bytes `dist` back.
struct Symbol {
    std::uint16_t length = 0;  // the byte itself when dist == 0
    std::uint16_t dist = 0;
};

int length_symbol(int length);  // 257…285
int length_extra_bits(int length);
int dist_code(int dist);        // 0…29
int dist_extra_bits_of_code(int code);

struct Histogram {
    std::array<std::uint32_t, LITLEN_SYMBOLS> litlen{};
    std::array<std::uint32_t, DIST_SYMBOLS> dist{};
    // Extra bits of every length and distance, which no code choice changes.
    std::uint64_t extra_bits = 0;
    void add(const Symbol& s);
    void add(const Histogram& other, int sign);
};

// Code lengths (at most `limit` bits) of a prefix code for these counts; every
// code has at least two symbols so that every decoder accepts it.
void code_lengths(std::span<const std::uint32_t> counts, int limit, std::span<std::uint8_t> lengths);

struct BlockCode {
    // Two more than the symbols: the fixed code's canonical codes count them.
    std::array<std::uint8_t, LITLEN_SYMBOLS + 2> litlen{};
    std::array<std::uint8_t, DIST_SYMBOLS> dist{};
};
BlockCode dynamic_code(const Histogram& h);
BlockCode fixed_code();

// Bits of the dynamic header that describes `code` (without the 3 block bits).
std::uint64_t dynamic_header_bits(const BlockCode& code);
// Bits of the block's symbols (end of block included) under `code`.
std::uint64_t symbol_bits(const Histogram& h, const BlockCode& code);

enum class BlockType : std::uint8_t { fixed, dynamic };
struct BlockChoice {
    BlockType type;
    BlockCode code;
    std::uint64_t bits;  // the whole block, its 3 header bits included
};
BlockChoice cheapest_block(const Histogram& h);

class BitWriter {
public:
    void put(std::uint32_t bits, int count);
    void put_code(std::uint32_t reversed_code, int length) { put(reversed_code, length); }
    void align();
    std::vector<std::uint8_t>& bytes() { return out_; }
    std::uint64_t bit_position() const { return out_.size() * 8 + static_cast<std::uint64_t>(pending_count_); }

private:
    std::vector<std::uint8_t> out_;
    std::uint64_t pending_ = 0;
    int pending_count_ = 0;
};

// Writes one block of `symbols` (BFINAL as given) with the chosen code.
void write_block(BitWriter& out, const BlockChoice& choice, std::span<const Symbol> symbols, bool final_block);
// Writes `data` as stored blocks (the last one final when `final_block`).
void write_stored(BitWriter& out, const std::uint8_t* data, std::size_t size, bool final_block);

// Our encoder's zlib stream as it comes, unchecked (zlib_compress_optimal
// checks it), for the tests and the fuzz target that check it themselves.
std::vector<std::uint8_t> optimal_zlib_stream(const std::uint8_t* data, std::size_t size);

}  // namespace elvarin::detail
