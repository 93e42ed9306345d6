/*
 * Answers questions about a terminal and turns a stdio stream into callbacks, one for each line.
 * In LineSink, text written to the FILE* is flushed to sink_write, which collects it in the State
 * until a newline completes a line; closing the stream delivers what is left.
 */
#include "platform/terminal.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace elvarin {

bool terminal_takes_escapes(int fd) {
    if (::isatty(fd) != 1) return false;
    const char* term = std::getenv("TERM");
    return term && *term && std::strcmp(term, "dumb") != 0;
}

int terminal_columns(int fd) {
    if (const char* c = std::getenv("COLUMNS"); c && *c) {
        int n = 0;
        const char* end = c + std::strlen(c);
        const auto [ptr, ec] = std::from_chars(c, end, n);
        // The whole text must be a number: "80x", or a value too large for int, falls through to
        // the terminal's own size.
        if (ec == std::errc() && ptr == end && n > 0) return n;
    }
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

struct LineSink::State {
    std::function<void(std::string_view)> on_line;
    std::string pending;
};

namespace {

// glibc calls these under the stream's own lock, so one write at a time.
ssize_t sink_write(void* cookie, const char* data, size_t size) {
    auto* state = static_cast<LineSink::State*>(cookie);
    state->pending.append(data, size);
    std::size_t start = 0;
    for (std::size_t nl; (nl = state->pending.find('\n', start)) != std::string::npos; start = nl + 1)
        state->on_line(std::string_view(state->pending).substr(start, nl - start));
    // The unfinished tail stays for the next write: "ab\ncd" passes on "ab" and keeps "cd".
    state->pending.erase(0, start);
    return static_cast<ssize_t>(size);
}

int sink_close(void* cookie) {
    auto* state = static_cast<LineSink::State*>(cookie);
    if (!state->pending.empty()) state->on_line(state->pending);
    state->pending.clear();
    return 0;
}

}  // namespace

LineSink::LineSink(std::function<void(std::string_view line)> on_line)
    : state_(std::make_unique<State>(State{std::move(on_line), {}})) {
    cookie_io_functions_t io{};
    io.write = sink_write;
    io.close = sink_close;
    file_ = ::fopencookie(state_.get(), "w", io);
    // Each line reaches on_line as soon as it is complete.
    if (file_) std::setvbuf(file_, nullptr, _IOLBF, 0);
}

LineSink::~LineSink() {
    // Closing flushes into sink_write and then calls sink_close, both of which use state_; members
    // are destroyed only after this body.
    if (file_) std::fclose(file_);
}

}  // namespace elvarin
