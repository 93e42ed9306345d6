/*
 * Writes stdout in checked, flushed pieces and, at the end of a run, decides whether lost output
 * changes the exit status. A failed write_standard_output throws and sets output_failure_thrown,
 * which finish_standard_streams reads to avoid a second message.
 */
#include "cli/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>

namespace elvarin::cli {

namespace {

std::mutex output_mutex;
bool output_failure_thrown = false;  // under output_mutex

std::string output_failure(int error_number) {
    return "cannot write to standard output: " + std::string(std::strerror(error_number));
}

// Flushes a stream and tells whether everything written to it got there.
bool stream_sound(std::FILE* stream, std::ostream& cpp_stream) {
    // The C++ stream goes first: its bytes may pass into the C buffer, which fflush then empties.
    cpp_stream.flush();
    const bool flushed = std::fflush(stream) == 0;
    return flushed && std::ferror(stream) == 0 && !cpp_stream.fail();
}

}  // namespace

void write_standard_output(std::string_view bytes) {
    const std::lock_guard lock(output_mutex);
    // Cleared so that no stale error is reported; if the write fails without setting it, EIO is
    // used.
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0;
    if (written) return;
    const int reason = errno != 0 ? errno : EIO;
    output_failure_thrown = true;
    throw std::runtime_error(output_failure(reason));
}

int finish_standard_streams(std::string_view command, int status) {
    bool reported;
    {
        const std::lock_guard lock(output_mutex);
        reported = output_failure_thrown;
    }
    errno = 0;
    const bool output_sound = stream_sound(stdout, std::cout);
    const int reason = errno != 0 ? errno : EIO;
    if (!output_sound && !reported)
        std::cerr << "elvarin-cli" << (command.empty() ? "" : " ") << command << ": " << output_failure(reason) << '\n';
    // Checked after the message above, so a failure to write that message counts too.
    const bool errors_sound = stream_sound(stderr, std::cerr);
    if (output_sound && errors_sound) return status;
    // Lost output turns 0 into 1, but a status such as 2 or 130 is kept.
    return status == 0 ? 1 : status;
}

}  // namespace elvarin::cli
