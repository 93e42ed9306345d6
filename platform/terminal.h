#pragma once
// What a terminal on a file descriptor can show: whether cursor escapes may be
// written to it, and how wide it is. A file, a pipe or TERM=dumb gets plain
// lines only.
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>

namespace elvarin {

// A terminal that understands "\r" and "ESC[K": a tty whose TERM is set and not "dumb".
bool terminal_takes_escapes(int fd);

// The terminal's width in columns: COLUMNS when it is a positive number (the
// user's or the shell's word wins), else the terminal's own size, else 80.
int terminal_columns(int fd);

// A stdio stream whose complete lines go to `on_line` (without the newline),
// for code that writes to a FILE* while another part owns the screen. A last
// line without newline is passed on when the sink dies. Writes from several
// threads are passed on whole, one line at a time.
class LineSink {
public:
    explicit LineSink(std::function<void(std::string_view line)> on_line);
    ~LineSink();
    LineSink(const LineSink&) = delete;
    LineSink& operator=(const LineSink&) = delete;
    // Null when the system could not make the stream (then nothing is written).
    std::FILE* file() const { return file_; }

    struct State;

private:
    std::unique_ptr<State> state_;
    std::FILE* file_ = nullptr;
};

}  // namespace elvarin
