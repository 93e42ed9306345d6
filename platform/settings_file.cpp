#include "platform/settings_file.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "platform/debug_log.h"
#include "platform/settings_file_p.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// The file's content as a settings object, or nothing when it is not one
// (including duplicate keys and nesting too deep: see parse_json_text).
std::optional<ojson> parse_settings(const std::string& bytes) {
    try {
        ojson doc = parse_json_text(bytes);
        if (doc.is_object()) return doc;
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

fs::path backup_path(const fs::path& path) {
    fs::path backup = path;
    backup += ".bak";
    return backup;
}

// A file that is not a settings object may still hold the user's keys in a
// form we cannot read (a stray comma typed by hand): keep it beside itself
// before it is replaced, so nothing is lost. Throws when the copy cannot be
// made, so the original is then left alone. Something too big to read, or
// not a file at all (a FIFO), is moved aside whole instead of read.
void keep_unreadable_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return;
    std::string bytes;
    try {
        bytes = read_file_bytes(path, MAX_SETTINGS_FILE_BYTES);
    } catch (const FileReadError& e) {
        if (e.why() != ReadFailure::too_large && e.why() != ReadFailure::not_regular) throw;
        fs::rename(path, backup_path(path), ec);
        if (ec) throw std::runtime_error("Sauvegarde impossible : " + path_to_utf8(path) + " : " + ec.message());
        return;
    }
    if (bytes.empty() || parse_settings(bytes)) return;
    backup_file(path, MAX_SETTINGS_FILE_BYTES);
}

ojson read_settings_file(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return ojson::object();
    if (auto doc = parse_settings(read_file_bytes(path, MAX_SETTINGS_FILE_BYTES))) return std::move(*doc);
    return ojson::object();
}

void write_settings_file(const fs::path& path, const ojson& settings) {
    if (!settings.is_object()) throw std::invalid_argument("les réglages ne sont pas un objet JSON");
    const std::string bytes = dump_json_crlf(settings);
    keep_unreadable_file(path);
    write_file_atomic(path, bytes);
}

template <class Job>
std::string reported(Job&& job) noexcept {
    try {
        job();
        return {};
    } catch (const std::exception& e) {
        std::string what = e.what();
        return what.empty() ? std::string("erreur inconnue") : what;
    } catch (...) {
        return "erreur inconnue";
    }
}

void log_save_error(const std::string& error) {
    if (error.empty()) return;
    try {
        dbg("Erreur sauvegarde settings intégration : " + error, "ERR");
    } catch (...) {
    }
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
        return read_settings_file(settings_file_path());
    } catch (...) {
    }
    return ojson::object();
}

namespace detail {

std::string store_integration_settings(const ojson& settings) noexcept {
    return reported([&] {
        const fs::path path = settings_file_path();
        const FileLock lock(lock_file_for(path));
        write_settings_file(path, settings);
    });
}

std::string change_settings_file(const std::function<void(ojson&)>& change) noexcept {
    return reported([&] {
        const fs::path path = settings_file_path();
        const FileLock lock(lock_file_for(path));
        ojson settings = ojson::object();
        try {
            settings = read_settings_file(path);
        } catch (const std::exception&) {
            // Unreadable: start from nothing, the file itself is kept aside.
        }
        change(settings);
        write_settings_file(path, settings);
    });
}

}  // namespace detail

void save_settings(const ojson& settings) { log_save_error(detail::store_integration_settings(settings)); }

void update_settings(const std::function<void(ojson&)>& change) {
    log_save_error(detail::change_settings_file(change));
}

}  // namespace elvarin
