#include <algorithm>
#include <curl/curl.h>
#include <memory>

#include "update/update_check.h"
#include "update/update_text_p.h"

namespace elvarin {

namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part, CURLUcode* code = nullptr) {
    CurlText out;
    CURLUcode rc = curl_url_get(url, part, &out.text, 0);
    if (code) *code = rc;
    if (rc != CURLUE_OK || !out.text) return std::nullopt;
    return std::string(out.text);
}

bool allowed_host(const std::string& host) {
    return std::find(ALLOWED_DOWNLOAD_HOSTS.begin(), ALLOWED_DOWNLOAD_HOSTS.end(), host) !=
           ALLOWED_DOWNLOAD_HOSTS.end();
}

// The browser that finally opens the address parses it again with its own
// rules; so beyond what the URL parser says, the text itself must read
// "https://" HOST [":" digits] followed by nothing or a path, query or
// fragment. Anything odd in the authority (backslashes, "@", stray
// characters) then falls back instead of being interpreted two ways.
bool authority_is_plain(std::string_view text, const std::string& lower_host) {
    constexpr std::string_view prefix = "https://";
    if (text.size() < prefix.size() || update_detail::ascii_lower(text.substr(0, prefix.size())) != prefix)
        return false;
    std::string_view rest = text.substr(prefix.size());
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string lower = update_detail::ascii_lower(authority);
    if (lower.compare(0, lower_host.size(), lower_host) != 0) return false;
    std::string_view port = std::string_view(lower).substr(lower_host.size());
    if (port.empty()) return true;
    if (port.front() != ':') return false;
    return std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool acceptable(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '\\') return false;
    }
    UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url) return false;
    std::string owned(text);
    if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK) return false;
    if (url_part(url.get(), CURLUPART_SCHEME) != std::optional<std::string>("https")) return false;
    CURLUcode user_rc = CURLUE_OK;
    CURLUcode password_rc = CURLUE_OK;
    url_part(url.get(), CURLUPART_USER, &user_rc);
    url_part(url.get(), CURLUPART_PASSWORD, &password_rc);
    if (user_rc != CURLUE_NO_USER || password_rc != CURLUE_NO_PASSWORD) return false;
    auto host = url_part(url.get(), CURLUPART_HOST);
    if (!host) return false;
    std::string lower_host = update_detail::ascii_lower(*host);
    return allowed_host(lower_host) && authority_is_plain(text, lower_host);
}

}  // namespace

std::string safe_download_url(std::string_view address) {
    std::string_view text = update_detail::trim(address);
    bool ok = false;
    try {
        ok = acceptable(text);
    } catch (...) {
        ok = false;
    }
    return ok ? std::string(text) : std::string(FALLBACK_DOWNLOAD_URL);
}

}  // namespace elvarin
