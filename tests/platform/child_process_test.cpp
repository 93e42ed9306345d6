// Workers: requests in, answers back, every limit ends a worker that would
// not stop by itself, and a fresh one takes the next request.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A worker in a few lines of Python that speaks the framing: its first text
// names what to do.
constexpr const char* PYTHON_WORKER = R"(
import os, struct, sys, time
def read(n):
    b = sys.stdin.buffer.read(n)
    if len(b) < n:
        sys.exit(0)
    return b
while True:
    count, = struct.unpack('<Q', read(8))
    parts = [read(struct.unpack('<Q', read(8))[0]) for _ in range(count)]
    what, out = parts[0], b''
    if what == b'echo':
        out = b''.join(parts[1:])
    elif what == b'pid':
        out = str(os.getpid()).encode()
    elif what == b'big':
        out = b'x' * int(parts[1])
    elif what == b'sleep':
        time.sleep(30)
    elif what == b'spin':
        while True:
            pass
    elif what == b'crash':
        os.kill(os.getpid(), 9)
    elif what == b'hold':
        b = bytearray(int(parts[1]) << 20)
    sys.stdout.buffer.write(struct.pack('<QQ', 7, len(out)) + out)
    sys.stdout.buffer.flush()
)";

// The script is written to a fresh temporary folder for each test, since gtest builds a new
// fixture every time. dir_ must stay declared before script_, because members are initialised in
// declaration order and script_ is built from dir_.
class Worker : public ::testing::Test {
protected:
    void SetUp() override { testing::write_file(script_, PYTHON_WORKER); }
    // The first text of the request picks the branch in the Python script and the rest are its
    // arguments. The defaulted limits leave a test to set just the one it is about.
    ChildResult ask(std::vector<std::string> request, ChildLimits limits = {}) {
        return ask_worker("/usr/bin/python3", {script_.string()}, request, limits);
    }
    testing::TempDir dir_;
    fs::path script_ = dir_ / "worker.py";
};

TEST_F(Worker, AnswersAndStaysForTheNextInput) {
    // 300,000 bytes is more than a default Linux pipe holds (64 KiB), so neither the request nor
    // the answer can pass in a single write.
    const ChildResult echo = ask({"echo", "a", std::string(300'000, 'b')});
    EXPECT_EQ(echo.end, ChildEnd::exited);
    // 7 is the status the script packs in front of its answer, not the end of a process: the
    // script loops back to read again.
    EXPECT_EQ(echo.exit_code, 7);
    EXPECT_EQ(echo.output, "a" + std::string(300'000, 'b'));
    // The same process id twice proves that one process served both requests.
    EXPECT_EQ(ask({"pid"}).output, ask({"pid"}).output);
}

// Each limit ends the worker; the next input gets a fresh one.
TEST_F(Worker, EachLimitEndsItAndANewOneFollows) {
    const std::string first = ask({"pid"}).output;
    ChildLimits quick;
    // The script would sleep for 30 seconds, so only the wall-clock limit can end this request so
    // early.
    quick.wall = 300ms;
    EXPECT_EQ(ask({"sleep"}, quick).end, ChildEnd::timed_out);
    const std::string second = ask({"pid"}).output;
    EXPECT_NE(second, first);

    ChildLimits small_output;
    small_output.max_output_bytes = 1000;
    // The cap is inclusive: 1000 bytes pass under a cap of 1000, and 1001 do not.
    EXPECT_EQ(ask({"big", "1000"}, small_output).end, ChildEnd::exited);
    EXPECT_EQ(ask({"big", "1001"}, small_output).end, ChildEnd::output_too_large);

    const ChildResult crash = ask({"crash"});
    EXPECT_EQ(crash.end, ChildEnd::signalled);
    EXPECT_EQ(crash.signal, SIGKILL);

    ChildLimits one_second;
    one_second.cpu_seconds = 1;
    const ChildResult spin = ask({"spin"}, one_second);
    EXPECT_EQ(spin.end, ChildEnd::signalled);
    // Linux sends SIGXCPU at the soft CPU limit and SIGKILL at the hard one, so either may be what
    // ends the loop.
    EXPECT_TRUE(spin.signal == SIGXCPU || spin.signal == SIGKILL) << spin.signal;
    EXPECT_EQ(ask({"echo", "still here"}).output, "still here");
}

TEST_F(Worker, AddressSpaceIsCapped) {
    if (!CHILD_ADDRESS_SPACE_CAPPED) GTEST_SKIP() << "sanitizer builds run their children without an address-space cap";
    ChildLimits limits;
    // 256u << 20 is 256 MiB. The script shifts its argument the same way, so "16" allocates 16 MiB
    // and fits beside the interpreter.
    limits.address_space_bytes = 256u << 20;
    EXPECT_EQ(ask({"hold", "16"}, limits).end, ChildEnd::exited);
    // 512 MiB in one piece: Python's MemoryError ends the worker.
    const ChildResult r = ask({"hold", "512"}, limits);
    EXPECT_EQ(r.end, ChildEnd::exited);
    // An uncaught Python exception exits with status 1. The script dies before it writes its
    // frame, so the 7 of an answered request cannot appear.
    EXPECT_EQ(r.exit_code, 1);
}

TEST(ChildProcess, MissingProgramIsReported) {
    const ChildResult r = ask_worker("/nonexistent/elvarin-helper", {}, {"x"}, {});
    EXPECT_EQ(r.end, ChildEnd::not_started);
    EXPECT_NE(r.errors.find("/nonexistent/elvarin-helper"), std::string::npos) << r.errors;
}

TEST_F(Worker, ParallelCallersGetWorkersOfTheirOwn) {
    std::vector<std::thread> threads;
    // Sized before the threads start: each thread writes only its own element, so no lock is
    // needed and nothing is reallocated under them.
    std::vector<ChildResult> results(6);
    for (std::size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = ask({"echo", std::to_string(i), std::string(50'000, 'z')}); });
    for (auto& t : threads) t.join();
    // The index leads the text, so an answer handed to the wrong caller would show.
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i].output, std::to_string(i) + std::string(50'000, 'z')) << i;
}

TEST(ChildProcess, HelperProgramsAreFound) {
    const auto helper = find_helper_program("elvarin-svg-render");
    ASSERT_TRUE(helper.has_value());
    EXPECT_EQ(helper->parent_path(), fs::path(ELVARIN_BINARY_DIR));
    EXPECT_FALSE(find_helper_program("elvarin-no-such-helper").has_value());

    testing::TempDir dir;
    const fs::path own = dir / "elvarin-svg-render";
    fs::copy_file("/bin/true", own);
    setenv("ELVARIN_HELPER_DIR", dir.path().c_str(), 1);
    const auto chosen = find_helper_program("elvarin-svg-render");
    // The variable belongs to the whole test process, so it is cleared before the expectation and
    // cannot steer later lookups.
    unsetenv("ELVARIN_HELPER_DIR");
    // Both folders now hold a program of this name; the one named by the variable wins over the
    // build folder.
    EXPECT_EQ(chosen, std::optional<fs::path>(own));
}

}  // namespace
}  // namespace elvarin
