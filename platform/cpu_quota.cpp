/*
 * Works out how many whole CPUs the cgroup quotas allow this process, under either cgroup version.
 * For each version, tightest finds the mount and the process's own path, then climbs to the
 * mount's root, reading the quota files of each level through a callback. The public parsers turn
 * that text into a count by way of cpus_for. Absent, unreadable or unlimited quotas give nothing
 * rather than an error, so such a level does not hide a limit set above it.
 */
#include "platform/cpu_quota.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace elvarin {

namespace {

// Once trailing spaces and newlines are gone the entire text must be a number: "100000\n" passes,
// "100 ms" and "" do not.
std::optional<long long> whole_number(std::string_view s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.remove_suffix(1);
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Whole CPUs for a quota per period, rounded up: 150 ms per 100 ms is two
// threads' worth of work, not one.
std::optional<unsigned> cpus_for(long long quota, long long period) {
    // Stops the unlimited quota of -1, and a zero period before it is divided by.
    if (quota <= 0 || period <= 0) return std::nullopt;
    const long long cpus = (quota + period - 1) / period;
    return static_cast<unsigned>(std::min<long long>(cpus, 1 << 16));
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that cannot be opened gives an empty text, which the parsers refuse.
    return in ? text.str() : std::string();
}

// Empty parts are kept, so "a,,b" gives three and "" gives one.
std::vector<std::string> split(std::string_view s, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = s.find(sep, from)) != std::string_view::npos; from = at + 1)
        parts.emplace_back(s.substr(from, at - from));
    parts.emplace_back(s.substr(from));
    return parts;
}

// Compares whole items: "cpuset,cpuacct" does not hold "cpu", though a plain text search would
// find it.
bool has_item(std::string_view list, std::string_view item) {
    for (const auto& part : split(list, ',')) if (part == item) return true;
    return false;
}

// Where the cgroup file system of that version (with the cpu controller for
// v1) is mounted, and which cgroup its root is; empty when absent.
struct CgroupMount {
    std::string point, root;
};

CgroupMount find_mount(bool v2) {
    std::ifstream in("/proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        // A varying number of optional fields precedes the dash, so the file system type and its
        // options are counted from after it.
        const auto dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        const auto fields = split(std::string_view(line).substr(0, dash), ' ');
        const auto tail = split(std::string_view(line).substr(dash + 3), ' ');
        if (fields.size() < 5 || tail.size() < 3) continue;
        if (v2 ? tail[0] == "cgroup2" : tail[0] == "cgroup" && has_item(tail[2], "cpu"))
            return {fields[4], fields[3]};
    }
    return {};
}

// This process's cgroup path in that hierarchy, from /proc/self/cgroup.
std::optional<std::string> own_cgroup(bool v2) {
    std::ifstream in("/proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string_view controllers = std::string_view(line).substr(first + 1, second - first - 1);
        // The version 2 line looks like "0::/path", a version 1 line like "4:cpu,cpuacct:/path".
        if (v2 ? line.compare(0, first, "0") == 0 && controllers.empty() : has_item(controllers, "cpu"))
            return line.substr(second + 1);
    }
    return std::nullopt;
}

// Reads the limit of every cgroup from this one up to the mount's root and keeps the tightest.
template <typename Limit>
std::optional<unsigned> tightest(bool v2, Limit limit_at) {
    const CgroupMount mount = find_mount(v2);
    const auto path = own_cgroup(v2);
    if (mount.point.empty() || !path) return std::nullopt;
    std::string rel = *path;
    // The mount may show only a subtree: with root /a, the path /a/b lies at /b under the mount
    // point.
    if (mount.root != "/" && rel.compare(0, mount.root.size(), mount.root) == 0) rel.erase(0, mount.root.size());
    std::optional<unsigned> best;
    while (true) {
        if (auto l = limit_at(mount.point + rel); l && (!best || *l < *best)) best = l;
        if (rel.empty() || rel == "/") break;
        // From /a/b this goes to /a, then to the empty string, which reads the mount point itself
        // and ends the loop.
        rel.erase(rel.find_last_of('/'));
    }
    return best;
}

}  // namespace

std::optional<unsigned> cpus_from_cpu_max(std::string_view text) {
    const auto parts = split(text, ' ');
    if (parts.size() != 2 || parts[0] == "max") return std::nullopt;
    const auto quota = whole_number(parts[0]), period = whole_number(parts[1]);
    if (!quota || !period) return std::nullopt;
    return cpus_for(*quota, *period);
}

std::optional<unsigned> cpus_from_cfs(std::string_view quota_us, std::string_view period_us) {
    const auto quota = whole_number(quota_us), period = whole_number(period_us);
    if (!quota || !period) return std::nullopt;
    return cpus_for(*quota, *period);
}

std::optional<unsigned> cgroup_cpu_limit() {
    auto v2 = tightest(true, [](const std::string& dir) { return cpus_from_cpu_max(read_file(dir + "/cpu.max")); });
    auto v1 = tightest(false, [](const std::string& dir) {
        return cpus_from_cfs(read_file(dir + "/cpu.cfs_quota_us"), read_file(dir + "/cpu.cfs_period_us"));
    });
    // Both versions may be mounted at once; the smaller limit holds.
    if (v1 && (!v2 || *v1 < *v2)) return v1;
    return v2;
}

}  // namespace elvarin
