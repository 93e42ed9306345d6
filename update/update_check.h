#pragma once
// The update feed check: reads the small JSON document the maker publishes
// (`latest_elvarin.json`, a `version` and a `url`) and compares its version
// with the running one. Blocking, no user interface, never throws: every
// failure comes back as a result in the "error" state.
#include <array>
#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace elvarin {

inline constexpr const char* STATE_UPTODATE = "uptodate";
inline constexpr const char* STATE_NEWER = "newer";
inline constexpr const char* STATE_ERROR = "error";

// The maker's feed; always HTTPS. Only an explicit override may use http: or file:.
inline constexpr const char* UPDATE_URL = "https://download.elvarin.app/latest_elvarin.json";
inline constexpr const char* FALLBACK_DOWNLOAD_URL = "https://elvarin.app/";
inline constexpr std::array<std::string_view, 3> ALLOWED_DOWNLOAD_HOSTS = {
    "download.elvarin.app", "elvarin.app", "www.elvarin.app"};

// The feed is tiny; anything larger is refused while it arrives, never after.
inline constexpr std::size_t MAX_FEED_BYTES = 65536;
inline constexpr double UPDATE_TIMEOUT_SECONDS = 8.0;

// The environment variable that replaces the feed address (tests, staging).
inline constexpr const char* UPDATE_URL_ENV = "ELVARIN_UPDATE_URL";
// Any non-empty value skips the silent check at start-up.
inline constexpr const char* NO_UPDATE_CHECK_ENV = "ELVARIN_NO_UPDATE_CHECK";

struct UpdateResult {
    std::string state;                  // STATE_UPTODATE, STATE_NEWER or STATE_ERROR
    std::optional<std::string> latest;  // published version (trimmed); none for "error"
    std::optional<std::string> url;     // checked download address; "newer" only
    std::string detail;                 // "kind: message" for "error", else empty
};

// (major, minor, patch). Parts are 64-bit; a part too wide for that is no version.
struct Version {
    std::uint64_t major_part = 0;
    std::uint64_t minor_part = 0;
    std::uint64_t patch_part = 0;
    friend auto operator<=>(const Version&, const Version&) = default;
};

// "1.0.10" -> (1, 0, 10), "01.2.3" -> (1, 2, 3); "V15"/"v15" (the numbering of
// older releases) -> (0, 15, 0). Surrounding white space is ignored; anything
// else gives nothing.
std::optional<Version> parse_version(std::string_view text);

// True only when both are versions and `latest` is strictly greater.
bool is_newer(std::string_view latest, std::string_view current);

// The feed's download address when it is https on one of the maker's hosts
// (any letter case, any port) without user name or password; otherwise
// FALLBACK_DOWNLOAD_URL. A feed can never send the user to another site.
std::string safe_download_url(std::string_view address);

// The address the check reads: `url` when not empty, else ELVARIN_UPDATE_URL
// when set and not empty, else UPDATE_URL. `overridden` tells whether the
// address came from the caller or the environment (only then are http: and
// file: allowed).
std::string feed_address(std::string_view url, bool* overridden = nullptr);

// Blocks for up to `timeout_seconds` in all (connection, redirections and
// body); run it on a worker thread. Safe to call from any thread. When
// `cancel` is given and becomes true, the transfer stops within a moment and
// the result is an error ("cancelled").
UpdateResult check_for_update(std::string_view current_version, std::string_view url = "",
                              double timeout_seconds = UPDATE_TIMEOUT_SECONDS,
                              const std::atomic<bool>* cancel = nullptr) noexcept;

// False when ELVARIN_NO_UPDATE_CHECK is set to a non-empty value, or when
// this build left the automatic check out.
bool startup_check_enabled();
// Whether this build has the automatic check at start-up (the ELVARIN_UPDATE_CHECK
// build option); the check on request stays either way.
bool automatic_check_built_in();

}  // namespace elvarin
