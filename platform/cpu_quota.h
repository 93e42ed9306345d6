#pragma once
// How many whole CPUs a cgroup CPU quota allows, from the control files'
// text. Separate from available_cpus so each format can be tested on its own.
#include <optional>
#include <string_view>

namespace elvarin {

// cgroup v2 "cpu.max": "QUOTA PERIOD" or "max PERIOD"; nothing when unlimited or unreadable.
std::optional<unsigned> cpus_from_cpu_max(std::string_view text);
// cgroup v1 "cpu.cfs_quota_us" and "cpu.cfs_period_us" (a quota of -1 is unlimited).
std::optional<unsigned> cpus_from_cfs(std::string_view quota_us, std::string_view period_us);

// The tightest quota on the way from this process's cgroup up to the root, or nothing.
std::optional<unsigned> cgroup_cpu_limit();

}  // namespace elvarin
