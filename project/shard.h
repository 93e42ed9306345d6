#pragma once
// Shards: `build --shard K/N` makes the part K of N of a project's outputs,
// chosen by a stable hash of each picture's first output name, so that N
// processes anywhere (GNU parallel, a Slurm array, a Kubernetes indexed Job)
// make exactly the files of one build between them. A picture's outputs stay
// together: they share its one loading.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace elvarin {

struct Shard {
    unsigned index = 1;  // K, from 1
    unsigned count = 1;  // N
};

// "K/N" with 1 ≤ K ≤ N ≤ 100000, or nothing.
std::optional<Shard> parse_shard(std::string_view text);

// FNV-1a over the UTF-8 bytes: the same on every machine and in every version.
std::uint64_t stable_name_hash(std::string_view name);

bool in_shard(std::string_view output_name, const Shard& shard);

}  // namespace elvarin
