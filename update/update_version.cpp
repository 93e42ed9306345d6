#include <limits>

#include "update/update_check.h"
#include "update/update_text_p.h"

namespace elvarin {

namespace {

// One group of ASCII digits; leading zeros are fine, a value past 64 bits is not.
std::optional<std::uint64_t> parse_digits(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t n = 0;
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(c - '0');
        if (n > (max - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
    std::string_view s = update_detail::trim(text);
    if (!s.empty() && (s.front() == 'V' || s.front() == 'v')) {
        // Releases before three-part numbers were called V1…V15; they sort below every 1.x.y.
        auto n = parse_digits(s.substr(1));
        if (!n) return std::nullopt;
        return Version{0, *n, 0};
    }
    std::optional<std::uint64_t> parts[3];
    for (int i = 0; i < 3; ++i) {
        std::size_t dot = s.find('.');
        if ((i < 2) != (dot != std::string_view::npos)) return std::nullopt;
        parts[i] = parse_digits(s.substr(0, dot));
        if (!parts[i]) return std::nullopt;
        s = (i < 2) ? s.substr(dot + 1) : std::string_view{};
    }
    return Version{*parts[0], *parts[1], *parts[2]};
}

bool is_newer(std::string_view latest, std::string_view current) {
    auto l = parse_version(latest);
    auto c = parse_version(current);
    return l && c && *l > *c;
}

}  // namespace elvarin
