#pragma once
// Helpers for the update check tests: feed files, file: addresses, scoped
// environment variables and the local feed servers of feed_server.py.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace elvarin::testing {

// "file://" + the absolute path, percent-encoded where needed.
std::string file_url(const std::filesystem::path& p);

// Sets (or, with nullopt, removes) an environment variable for the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// One feed_server.py process on 127.0.0.1; ended (if still running) and
// reaped when the object dies. The server also ends by itself after its
// lifetime.
class FeedServer {
public:
    explicit FeedServer(std::vector<std::string> args, double lifetime_seconds = 10);
    ~FeedServer();
    FeedServer(const FeedServer&) = delete;
    FeedServer& operator=(const FeedServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& scheme = "http", const std::string& path = "/latest_elvarin.json") const;
    // The next line the server prints, waiting at most `wait_seconds`; nothing on time-out or end.
    std::optional<std::string> read_line(double wait_seconds);

private:
    int pid_ = -1;
    int out_fd_ = -1;
    int port_ = 0;
    std::string pending_;
};

}  // namespace elvarin::testing
