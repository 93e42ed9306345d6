#include "update/update_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <new>
#include <nlohmann/json.hpp>

#include "update/update_text_p.h"

namespace elvarin {

namespace {

// A failure of the check with its kind ("network", "feed", …) and message.
struct CheckFailure {
    std::string kind;
    std::string message;
};

// Deeper documents than this are refused while parsing, so that nothing
// later walks a hostile nesting recursively.
constexpr int MAX_JSON_DEPTH = 1000;

void ensure_curl_ready() {
    static std::once_flag once;
    static CURLcode init_rc = CURLE_OK;
    std::call_once(once, [] { init_rc = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (init_rc != CURLE_OK) throw CheckFailure{"network", curl_easy_strerror(init_rc)};
}

struct Body {
    std::string bytes;
    bool too_big = false;
    bool out_of_memory = false;
};

// Stops the transfer the moment more than MAX_FEED_BYTES have arrived, so an
// endless or oversized reply costs at most one buffer past the cap.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<Body*>(user);
    std::size_t n = size * count;
    if (n > MAX_FEED_BYTES - body->bytes.size()) {
        body->too_big = true;
        return 0;
    }
    try {
        body->bytes.append(data, n);
    } catch (...) {
        body->out_of_memory = true;
        return 0;
    }
    return n;
}

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

std::string in_quotes(std::string_view s) { return "'" + std::string(s) + "'"; }

// The scheme of the feed address in lower case; only https for the maker's
// own address, and also http and file for an explicit override.
std::string checked_scheme(const std::string& address, bool overridden) {
    UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url) throw std::bad_alloc();
    char* scheme = nullptr;
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK || !scheme)
        throw CheckFailure{"address", "adresse illisible : " + in_quotes(address)};
    std::string lower = update_detail::ascii_lower(scheme);
    curl_free(scheme);
    bool allowed = lower == "https" || (overridden && (lower == "http" || lower == "file"));
    if (!allowed) throw CheckFailure{"address", "protocole refuse : " + in_quotes(address)};
    return lower;
}

template <typename T>
void set(CURL* h, CURLoption option, T value) {
    CURLcode rc = curl_easy_setopt(h, option, value);
    if (rc != CURLE_OK) throw CheckFailure{"network", curl_easy_strerror(rc)};
}

// libcurl's progress call: a non-zero answer ends the transfer at once.
int on_progress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

std::string fetch(const std::string& address, bool overridden, double timeout_seconds,
                  const std::atomic<bool>* cancel) {
    checked_scheme(address, overridden);
    ensure_curl_ready();
    EasyHandle easy(curl_easy_init(), &curl_easy_cleanup);
    if (!easy) throw CheckFailure{"network", "initialisation impossible"};
    CURL* h = easy.get();

    HeaderList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"), &curl_slist_free_all);
    if (!headers) throw std::bad_alloc();

    double t = (std::isfinite(timeout_seconds) && timeout_seconds > 0) ? std::min(timeout_seconds, 86400.0)
                                                                        : UPDATE_TIMEOUT_SECONDS;
    const long timeout_ms = std::max(1L, std::lround(t * 1000.0));

    Body body;
    char error_text[CURL_ERROR_SIZE] = {};
    set(h, CURLOPT_URL, address.c_str());
    set(h, CURLOPT_PROTOCOLS_STR, overridden ? "https,http,file" : "https");
    // A redirection may only lead to https, even from an http or file override.
    set(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    set(h, CURLOPT_FOLLOWLOCATION, 1L);
    set(h, CURLOPT_MAXREDIRS, 10L);
    set(h, CURLOPT_HTTPGET, 1L);
    set(h, CURLOPT_HTTPHEADER, headers.get());
    set(h, CURLOPT_SSL_VERIFYPEER, 1L);
    set(h, CURLOPT_SSL_VERIFYHOST, 2L);
#ifdef _WIN32
    // Windows keeps its trusted roots in the system store, not in a bundle file.
    set(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
    set(h, CURLOPT_FAILONERROR, 1L);
    set(h, CURLOPT_NOSIGNAL, 1L);  // worker threads must never see SIGALRM
    // One deadline for the whole check, name resolution, connection,
    // redirections and body included: a server dripping a byte now and then
    // must not keep it running past its time-out.
    set(h, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
    set(h, CURLOPT_TIMEOUT_MS, timeout_ms);
    set(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(MAX_FEED_BYTES));
    set(h, CURLOPT_WRITEFUNCTION, &on_body);
    set(h, CURLOPT_WRITEDATA, static_cast<void*>(&body));
    set(h, CURLOPT_ERRORBUFFER, error_text);
    if (cancel) {
        set(h, CURLOPT_NOPROGRESS, 0L);
        set(h, CURLOPT_XFERINFOFUNCTION, &on_progress);
        set(h, CURLOPT_XFERINFODATA, const_cast<void*>(static_cast<const void*>(cancel)));
    }

    CURLcode rc = curl_easy_perform(h);
    if (body.out_of_memory) throw std::bad_alloc();
    if (body.too_big || rc == CURLE_FILESIZE_EXCEEDED) throw CheckFailure{"feed", "reponse trop volumineuse"};
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    std::string message = error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(rc));
    if (rc == CURLE_HTTP_RETURNED_ERROR) throw CheckFailure{"http", message};
    if (rc == CURLE_OPERATION_TIMEDOUT) throw CheckFailure{"timeout", message};
    if (rc == CURLE_ABORTED_BY_CALLBACK) throw CheckFailure{"cancelled", "verification arretee"};
    if (rc != CURLE_OK) throw CheckFailure{"network", message};
    // file: transfers have no status; any HTTP reply but 2xx (a 3xx without a
    // usable Location, say) is not the feed.
    if (status != 0 && (status < 200 || status > 299))
        throw CheckFailure{"http", "statut HTTP " + std::to_string(status)};
    return std::move(body.bytes);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned lo = 0x80, hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return false;
        }
        if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            unsigned first_lo = (k == 1) ? lo : 0x80u;
            unsigned first_hi = (k == 1) ? hi : 0xBFu;
            if (b < first_lo || b > first_hi) return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

nlohmann::json parse_feed(std::string_view bytes) {
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());
    if (!valid_utf8(bytes)) throw CheckFailure{"encoding", "UTF-8 invalide"};
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(bytes, [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > MAX_JSON_DEPTH) throw CheckFailure{"json", "imbrication trop profonde"};
            return true;
        });
    } catch (const nlohmann::json::exception& e) {
        throw CheckFailure{"json", e.what()};
    }
    if (!doc.is_object()) throw CheckFailure{"feed", "JSON inattendu"};
    return doc;
}

// A member as text: strings as they are, null or absent as empty, any other
// value in its JSON spelling (so the number 2 becomes "2").
std::string member_text(const nlohmann::json& doc, const char* key) {
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    return it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

UpdateResult failure(const std::string& kind, const std::string& message) {
    return UpdateResult{STATE_ERROR, std::nullopt, std::nullopt, kind + ": " + message};
}

UpdateResult run_check(std::string_view current_version, std::string_view url, double timeout_seconds,
                       const std::atomic<bool>* cancel) {
    if (!parse_version(current_version))
        return UpdateResult{STATE_ERROR, std::nullopt, std::nullopt,
                            "version locale illisible : " + in_quotes(current_version)};
    try {
        bool overridden = false;
        std::string address = feed_address(url, &overridden);
        nlohmann::json doc = parse_feed(fetch(address, overridden, timeout_seconds, cancel));
        std::string latest(update_detail::trim(member_text(doc, "version")));
        if (!parse_version(latest)) throw CheckFailure{"feed", "version illisible : " + in_quotes(latest)};
        if (is_newer(latest, current_version))
            return UpdateResult{STATE_NEWER, latest, safe_download_url(member_text(doc, "url")), ""};
        return UpdateResult{STATE_UPTODATE, latest, std::nullopt, ""};
    } catch (const CheckFailure& f) {
        return failure(f.kind, f.message);
    } catch (const std::bad_alloc&) {
        return failure("memory", "memoire insuffisante");
    } catch (const std::exception& e) {
        return failure("internal", e.what());
    }
}

}  // namespace

std::string feed_address(std::string_view url, bool* overridden) {
    std::string_view chosen = update_detail::trim(url);
    bool from_override = !chosen.empty();
    if (!from_override) {
        const char* env = std::getenv(UPDATE_URL_ENV);
        chosen = env ? update_detail::trim(env) : std::string_view{};
        from_override = !chosen.empty();
    }
    if (overridden) *overridden = from_override;
    return from_override ? std::string(chosen) : std::string(UPDATE_URL);
}

UpdateResult check_for_update(std::string_view current_version, std::string_view url, double timeout_seconds,
                              const std::atomic<bool>* cancel) noexcept {
    try {
        return run_check(current_version, url, timeout_seconds, cancel);
    } catch (...) {
        // Building a detailed result needs memory; these short texts do not.
        UpdateResult last_resort;
        try {
            last_resort.state = STATE_ERROR;
            last_resort.detail = "memory";
        } catch (...) {
        }
        return last_resort;
    }
}

bool automatic_check_built_in() { return ELVARIN_AUTOMATIC_UPDATE_CHECK != 0; }

bool startup_check_enabled() {
    if (!automatic_check_built_in()) return false;
    const char* value = std::getenv(NO_UPDATE_CHECK_ENV);
    return !(value && *value);
}

}  // namespace elvarin
