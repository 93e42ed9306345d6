#pragma once
// Stopping a long run from outside (Ctrl-C, SIGTERM) without losing or
// exposing anything. The first signal only asks: the work stops at its next
// safe point (once the pictures being made are whole, between two catalogue
// records) and reports what it did. A second signal stops at once: it waits
// for the unbroken steps under way (a file and its record, an animation's
// preview and its mark), runs the last step the program set (announcing what
// is whole), removes the files still marked (temporary files, outputs half
// made), and ends the process. A third signal ends it without waiting.
#include <functional>
#include <string>

namespace elvarin {

// Catches SIGINT and SIGTERM from now on (calling it again changes nothing).
// `notice`, when given, is written to stderr when the first signal arrives
// (copied: the caller need not keep it; at most 512 bytes of it).
void install_interrupt_handlers(const char* notice = nullptr);

// True once a stop was asked.
bool interrupt_requested();
// The exit status of a run stopped by the signal: 130 for SIGINT, 143 for SIGTERM.
int interrupted_exit_status();

// A file the second signal must remove, for as long as this object lives:
// a temporary file being written, or an output that is not whole yet. Files
// are remembered without allocation; beyond a few hundred at once a file is
// not remembered.
class TemporaryFileMark {
public:
    explicit TemporaryFileMark(const std::string& path);
    ~TemporaryFileMark();
    TemporaryFileMark(const TemporaryFileMark&) = delete;
    TemporaryFileMark& operator=(const TemporaryFileMark&) = delete;

private:
    int slot_ = -1;
};

// While one lives, a stop at once waits for it to end (a few seconds at
// most), so that what it changes together (a file whole and its record
// announced, a preview written and marked) is seen either before or after,
// never half. Once the stop at once has begun, a new one waits for the end
// of the process. Never nest them.
class UnbrokenStep {
public:
    UnbrokenStep();
    ~UnbrokenStep();
    UnbrokenStep(const UnbrokenStep&) = delete;
    UnbrokenStep& operator=(const UnbrokenStep&) = delete;
};

// What a stop at once does, for as long as this object lives, once the
// unbroken steps have ended and before the marked files are removed (for
// example: print the records of the files already whole). It runs on a
// thread of its own while the work goes on elsewhere, so it must take the
// locks of what it reads.
class LastStepOnStop {
public:
    explicit LastStepOnStop(std::function<void()> step);
    ~LastStepOnStop();
    LastStepOnStop(const LastStepOnStop&) = delete;
    LastStepOnStop& operator=(const LastStepOnStop&) = delete;
};

}  // namespace elvarin
