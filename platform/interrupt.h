#pragma once
// Stopping a long run from outside (Ctrl-C, SIGTERM) without losing or
// exposing anything. The first signal only asks: the work stops at its next
// safe point (between two output files, between two catalogue records) and
// reports what it did. A second signal ends the process at once, after
// removing the temporary files that were still being written, so no hidden
// half-written file stays behind.
#include <string>

namespace elvarin {

// Catches SIGINT and SIGTERM from now on (calling it again changes nothing).
// `notice`, when given, is written to stderr when the first signal arrives.
void install_interrupt_handlers(const char* notice = nullptr);

// True once a stop was asked.
bool interrupt_requested();
// The exit status of a run stopped by the signal: 130 for SIGINT, 143 for SIGTERM.
int interrupted_exit_status();

// A temporary file the second signal must remove, for as long as this object
// lives. Files are remembered without allocation, so the signal handler can
// read the list; beyond a few hundred at once a file is not remembered.
class TemporaryFileMark {
public:
    explicit TemporaryFileMark(const std::string& path);
    ~TemporaryFileMark();
    TemporaryFileMark(const TemporaryFileMark&) = delete;
    TemporaryFileMark& operator=(const TemporaryFileMark&) = delete;

private:
    int slot_ = -1;
};

}  // namespace elvarin
