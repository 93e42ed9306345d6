#pragma once
// Helpers of the dialog and update window tests: feed files with their file:
// addresses, scoped environment variables, and a URL opener that only
// remembers what it was asked to open.
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/test_env.h"
#include "gui/update/update_window.h"

namespace elvarin::testing {

class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        if (const char* v = std::getenv(name_.c_str())) saved_ = v;
        if (value) setenv(name_.c_str(), value->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (saved_) setenv(name_.c_str(), saved_->c_str(), 1);
        else unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

inline std::string file_url(const std::filesystem::path& p) {
    return QUrl::fromLocalFile(QString::fromStdString(p.string())).toString(QUrl::FullyEncoded).toStdString();
}

// A feed document in `dir`, and ELVARIN_UPDATE_URL pointing at it.
class ScopedFeed {
public:
    ScopedFeed(const TempDir& dir, const std::string& body)
        : path_(dir / "latest_elvarin.json"), env_("ELVARIN_UPDATE_URL", (write_file(path_, body), file_url(path_))) {}
    // A feed address that names no file: the check fails as when offline.
    explicit ScopedFeed(const TempDir& dir)
        : path_(dir / "missing" / "latest_elvarin.json"), env_("ELVARIN_UPDATE_URL", file_url(path_)) {}

private:
    std::filesystem::path path_;
    ScopedEnv env_;
};

// Installed for the scope: every address is recorded, nothing is opened.
class RecordingOpener {
public:
    RecordingOpener() : saved_(url_opener()) {
        url_opener() = [this](const QUrl& u) {
            opened.push_back(u.toString().toStdString());
            return true;
        };
    }
    ~RecordingOpener() { url_opener() = saved_; }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    std::vector<std::string> opened;

private:
    UrlOpener saved_;
};

inline std::string feed(const std::string& version, const std::string& url = "https://download.elvarin.app/elvarin-setup.exe") {
    return "{\"version\": \"" + version + "\", \"url\": \"" + url + "\"}";
}

}  // namespace elvarin::testing
