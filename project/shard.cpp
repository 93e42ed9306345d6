/*
 * Reads "K/N" into a checked shard and assigns an output name by the remainder of its hash, so
 * processes agree on the split without exchanging anything.
 */
#include "project/shard.h"

#include <charconv>

namespace elvarin {

namespace {

std::optional<unsigned> whole(std::string_view text) {
    unsigned value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that is no digit, so the pointer test is what
    // refuses "3x"; an overflowing number sets ec.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Shard> parse_shard(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto k = whole(text.substr(0, slash));
    const auto n = whole(text.substr(slash + 1));
    if (!k || !n || *k < 1 || *k > *n || *n > 100000) return std::nullopt;
    return Shard{*k, *n};
}

std::uint64_t stable_name_hash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : name) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

bool in_shard(std::string_view output_name, const Shard& shard) {
    // Remainders start at 0, indexes at 1: with count 4, a hash of 10 leaves 2, hence shard 3.
    return stable_name_hash(output_name) % shard.count == shard.index - 1;
}

}  // namespace elvarin
