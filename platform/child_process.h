#pragma once
// Running a helper program on untrusted input, the way desktop thumbnailers
// do: the input goes in on the child's standard input, the result comes back
// on its standard output, and the child is held to a processor time, an
// address space and a wall-clock deadline, so a hostile input can cost a few
// seconds at most and never the caller's memory.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sanitizer.h"

namespace elvarin {

// Sanitizer builds reserve terabytes of shadow address space at start, so an
// address-space cap would stop every child before it runs: they go without.
inline constexpr bool CHILD_ADDRESS_SPACE_CAPPED = !ELVARIN_ADDRESS_SANITIZER;

struct ChildLimits {
    int cpu_seconds = 3;                             // processor time per input (SIGXCPU ends the child)
    std::uint64_t address_space_bytes = 1ull << 30;  // see CHILD_ADDRESS_SPACE_CAPPED
    std::chrono::milliseconds wall{5000};            // killed when it has not answered by then
    std::size_t max_output_bytes = 1 << 20;          // more is a failure
};

enum class ChildEnd {
    exited,            // answered (`exit_code` holds the answer's status), or ended by itself (its exit status)
    signalled,         // ended by a signal (a crash, or the processor-time limit); `signal` holds it
    timed_out,         // killed at the wall-clock deadline
    output_too_large,  // killed for answering more than max_output_bytes
    not_started,       // could not be started; `errors` says why
};

struct ChildResult {
    ChildEnd end = ChildEnd::not_started;
    int exit_code = -1;
    int signal = 0;
    std::string output;  // the answer's bytes, at most max_output_bytes
    std::string errors;  // why it could not be started
};

// Hands `request` to a worker, a child running `program` with `args`, and
// returns its answer. The worker is kept between requests, as starting a
// program linked with large libraries costs more than most inputs; it is
// held to the limits for each request, ended at its first failure and
// replaced after a few hundred requests. It speaks the framing below on its
// standard input and output (its standard error is ours) and gets no other
// descriptor of ours. On an answer, `exit_code` holds its status. Safe to
// call from several threads at once: each caller gets a worker of its own.
ChildResult ask_worker(const std::filesystem::path& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& request, const ChildLimits& limits);

// The framing: a request is a count then that many texts, each a length then
// its bytes; an answer is a status, a length and that many bytes. Numbers
// are 64-bit little-endian. For the worker's side:
// the next request, or nothing at the end of input or on a malformed frame.
std::optional<std::vector<std::string>> read_worker_request(int fd, std::size_t max_bytes);
bool write_worker_answer(int fd, int status, std::string_view payload);

// A helper program shipped with Elvarin, found reliably by the installed
// programs, those of the build tree and the tests: ELVARIN_HELPER_DIR when
// set, then the running executable's folder, ../libexec/elvarin beside it
// (the installed layout), then, for programs inside the build tree, the
// build tree. Nothing when none of these holds an executable of that name.
std::optional<std::filesystem::path> find_helper_program(std::string_view name);
// The folders find_helper_program looks in, in its order.
std::vector<std::filesystem::path> helper_program_folders();

}  // namespace elvarin
