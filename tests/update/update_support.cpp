/*
 * Gives the update tests a controlled world: proxy settings are neutralised before main(),
 * environment changes are undone at scope end, and a Python child process serves the feeds. The
 * server's constructor starts the child with its stdout on a pipe and waits for the port
 * announcement there. Later output comes through the same pipe and the same buffer, so a test
 * reads on from the line after the port.
 */
#include "update_support.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace elvarin::testing {

namespace {

// Local servers must be reached directly, whatever proxy the machine names.
// Done before main(), while the process has a single thread.
[[maybe_unused]] const bool proxies_off = [] {
    // libcurl honours these variables, so one left set could send a test's request to a proxy
    // instead of the local server.
    for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    return true;
}();

}  // namespace

std::string file_url(const std::filesystem::path& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    // The unsigned type keeps bytes above 0x7F from going negative, so both hex indexes stay
    // within 0 to 15. A space (0x20) becomes "%20".
    for (unsigned char c : std::filesystem::absolute(p).string()) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // An empty saved_ means the variable was unset, which the destructor restores differently from
    // a variable set to "".
    if (const char* old = std::getenv(name_.c_str())) saved_ = old;
    if (value)
        ::setenv(name_.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (saved_)
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

FeedServer::FeedServer(std::vector<std::string> args, double lifetime_seconds) {
    std::vector<std::string> argv = {"python3", ELVARIN_SOURCE_DIR "/tests/update/feed_server.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    argv.push_back("--lifetime");
    argv.push_back(std::to_string(lifetime_seconds));
    // These pointers refer into argv's strings, so argv must not change from here until the spawn;
    // the list must end in a null pointer.
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    pid_t pid = -1;
    int rc = ::posix_spawnp(&pid, "python3", &actions, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        throw std::runtime_error("cannot start python3");
    }
    pid_ = pid;
    out_fd_ = fds[0];
    auto first = read_line(20);
    if (!first || first->rfind("PORT ", 0) != 0) throw std::runtime_error("feed server did not start");
    // Skips the five characters of "PORT ", so "PORT 8080" gives 8080.
    port_ = std::stoi(first->substr(5));
}

FeedServer::~FeedServer() {
    // kill() with -1 would signal every process it may reach, hence the test for a real child.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (out_fd_ >= 0) ::close(out_fd_);
}

std::string FeedServer::url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
}

std::optional<std::string> FeedServer::read_line(double wait_seconds) {
    int budget_ms = static_cast<int>(wait_seconds * 1000);
    for (;;) {
        // Buffered lines are served first, even with no budget left, because one read may bring
        // several.
        if (auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        if (budget_ms <= 0) return std::nullopt;
        pollfd p{out_fd_, POLLIN, 0};
        int step = budget_ms < 100 ? budget_ms : 100;
        int ready = ::poll(&p, 1, step);
        // The whole step is charged even when poll returns early, so the wait never exceeds the
        // budget: 20 s allows at most 200 polls of 100 ms.
        budget_ms -= step;
        if (ready < 0 && errno != EINTR) return std::nullopt;
        if (ready <= 0) continue;
        char buf[512];
        ssize_t n = ::read(out_fd_, buf, sizeof buf);
        if (n <= 0) return std::nullopt;
        pending_.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace elvarin::testing
