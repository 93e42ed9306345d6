#include "platform/settings_file.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/debug_log.h"
#include "platform/settings_file_p.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// The file's content as a settings object, or nothing when it is not one.
std::optional<ojson> parse_settings(const std::string& bytes) {
    ojson doc = ojson::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object()) return std::nullopt;
    return doc;
}

// A file that is not a settings object may still hold the user's keys in a
// form we cannot read (a stray comma typed by hand): keep it beside itself
// before it is replaced, so nothing is lost. Throws when the copy cannot be
// made, so the original is then left alone.
void keep_unreadable_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    const std::string bytes = read_file_bytes(path);
    if (bytes.empty() || parse_settings(bytes)) return;
    fs::path backup = path;
    backup += ".bak";
    write_file_atomic(backup, bytes);
}

}  // namespace

fs::path settings_file_path() {
    const fs::path dir = user_data_dir() / "Elvarin";
    std::error_code ec;
    fs::create_directories(dir, ec);  // a failure shows up at the read or write
    return dir / "integration_settings.json";
}

ojson load_settings() {
    try {
        const fs::path path = settings_file_path();
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) return ojson::object();
        if (auto doc = parse_settings(read_file_bytes(path))) return std::move(*doc);
    } catch (...) {
    }
    return ojson::object();
}

namespace detail {

std::string store_integration_settings(const ojson& settings) noexcept {
    try {
        if (!settings.is_object()) throw std::invalid_argument("les réglages ne sont pas un objet JSON");
        const fs::path path = settings_file_path();
        const std::string bytes = dump_json_crlf(settings);
        keep_unreadable_file(path);
        write_file_atomic(path, bytes);
        return {};
    } catch (const std::exception& e) {
        std::string what = e.what();
        return what.empty() ? std::string("erreur inconnue") : what;
    } catch (...) {
        return "erreur inconnue";
    }
}

}  // namespace detail

void save_settings(const ojson& settings) {
    try {
        const std::string error = detail::store_integration_settings(settings);
        if (!error.empty()) dbg("Erreur sauvegarde settings intégration : " + error, "ERR");
    } catch (...) {
    }
}

}  // namespace elvarin
