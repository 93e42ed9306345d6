#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// A worker is replaced after this many inputs, so that what the libraries it
// runs leak or cache stays small.
constexpr int WORKER_USES = 200;
// Bytes in each number of the framing. An answer's header is two of them, so its payload starts at
// byte 16.
constexpr std::size_t FRAME_NUMBER = 8;

using Clock = std::chrono::steady_clock;

// Owns one descriptor, -1 meaning none. A move leaves -1 behind, so each descriptor is closed
// once.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        // Without this test a self-move would close the descriptor and keep -1.
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

// Call it straight after the failing call, as errno is read here.
std::string system_reason(const std::string& what) { return what + " : " + std::strerror(errno); }

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there now; false at end of file.
bool drain(int fd, std::string& into, std::size_t keep_at_most, bool& overflow) {
    // Reads until the pipe is empty, so the descriptor must be non-blocking or the loop would hang
    // here.
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            // With keep_at_most 100 and 90 bytes held, a read of 30 keeps 10 and sets overflow.
            // The inner min keeps the unsigned subtraction from wrapping.
            const std::size_t room = keep_at_most - std::min(keep_at_most, into.size());
            into.append(buf, std::min(room, static_cast<std::size_t>(n)));
            if (static_cast<std::size_t>(n) > room) overflow = true;
            continue;
        }
        if (n == 0) return false;
        if (errno == EINTR) continue;
        // An empty pipe may still get data and counts as open; other errors are taken as end of
        // file.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
}

// A child process and our ends of its pipes. Destroying it closes the descriptors but neither
// kills nor reaps the process; wait_status has a meaning only once reaped is set.
struct Child {
    pid_t pid = -1;
    Fd in, out, pid_fd;
    bool reaped = false;
    int wait_status = 0;
};

// Ends the child if it still runs and collects its status.
void finish(Child& c) {
    // Once reaped, the pid may belong to another process and must not be signalled again.
    if (c.reaped || c.pid < 0) return;
    ::kill(c.pid, SIGKILL);
    // If the child had already ended by itself, the kill changes nothing and its own status is
    // collected.
    while (::waitpid(c.pid, &c.wait_status, 0) < 0 && errno == EINTR) {
    }
    c.reaped = true;
}

bool reap_if_ended(Child& c) {
    if (c.reaped) return true;
    // WNOHANG gives 0 while the child runs, so only its own pid counts as an end.
    if (::waitpid(c.pid, &c.wait_status, WNOHANG) != c.pid) return false;
    c.reaped = true;
    return true;
}

// Gives the child `seconds` of processor time from now on: the soft limit
// is moved past what it has used so far (SIGXCPU ends it there).
void set_cpu_budget(pid_t pid, int seconds) {
    long used_ticks = 0;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The last ')' is searched for because the program's name may itself hold spaces and
    // parentheses.
    if (std::getline(stat, line)) {
        // Fields after the parenthesised name: state is field 3; utime and stime are 14 and 15.
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 15 && rest >> field; ++i)
            if (i >= 14) used_ticks += std::atol(field.c_str());
    }
    const long per_second = std::max(1L, ::sysconf(_SC_CLK_TCK));
    rlimit old{};
    if (::prlimit(pid, RLIMIT_CPU, nullptr, &old) != 0) return;
    // The limit counts whole seconds over the child's entire life, so the time used is rounded up:
    // 250 ticks at 100 per second and a budget of 3 give 349 / 100 + 3 = 6.
    const rlim_t wanted = static_cast<rlim_t>((used_ticks + per_second - 1) / per_second + seconds);
    // The hard limit stays as it was, which lets the soft one be raised again for the next
    // request.
    const rlimit budget{std::min(wanted, old.rlim_max), old.rlim_max};
    ::prlimit(pid, RLIMIT_CPU, &budget, nullptr);
}

// Starts the program with its standard input and output on fresh pipes; its
// standard error is ours.
std::optional<Child> spawn(const fs::path& program, const std::vector<std::string>& args, const ChildLimits& limits,
                           std::string& why) {
    Child c;
    int in_pair[2], out_pipe[2];
    // Every descriptor is close-on-exec, so a child started by another thread
    // at the same moment never holds our ends open. The input is a socket so
    // that writing to a child that stopped reading cannot raise SIGPIPE.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in_pair) != 0) {
        why = system_reason("socketpair");
        return std::nullopt;
    }
    // Each descriptor goes into an Fd at once, so the early returns close what was opened.
    c.in = Fd(in_pair[0]);
    Fd in_child(in_pair[1]);
    if (::pipe2(out_pipe, O_CLOEXEC) != 0) {
        why = system_reason("pipe");
        return std::nullopt;
    }
    c.out = Fd(out_pipe[0]);
    // The child's ends close when this function returns. Were ours of the output kept open,
    // reading would never reach end of file.
    Fd out_child(out_pipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 lack close-on-exec, so they survive the exec while the originals
    // close.
    posix_spawn_file_actions_adddup2(&actions, in_child.get(), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_child.get(), STDOUT_FILENO);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // The caller may ignore SIGPIPE or block signals; the child starts clean.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // These pointers lead into argv_text, which must stay unchanged until posix_spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The path is used as given, without a search of PATH, and the child inherits our environment.
    const int rc = ::posix_spawn(&c.pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawn returns its error code, whereas system_reason looks in errno.
        errno = rc;
        why = system_reason(program.string());
        return std::nullopt;
    }
    // The child waits for its input, so the limits are in force before it
    // reads a byte of it.
    if (CHILD_ADDRESS_SPACE_CAPPED) {
        const rlimit as{static_cast<rlim_t>(limits.address_space_bytes), static_cast<rlim_t>(limits.address_space_bytes)};
        ::prlimit(c.pid, RLIMIT_AS, &as, nullptr);
    }
    // Becomes readable when the child ends. A failed call gives -1, which exchange handles as
    // having no process descriptor.
    c.pid_fd = Fd(static_cast<int>(::syscall(SYS_pidfd_open, c.pid, 0)));
    // exchange reads and writes in one loop; a blocking write could deadlock with a child that is
    // itself blocked writing its answer.
    set_nonblocking(c.in.get());
    set_nonblocking(c.out.get());
    return c;
}

// child_ended is returned only once the child is reaped; after the others it may still run, and
// the caller decides what becomes of it.
enum class Outcome { answered, child_ended, timed_out, overflow };

// Writes `input`, then reads until `answered` says the output is whole, the
// child ends, or a limit is reached.
Outcome exchange(Child& c, std::string_view input, Clock::time_point deadline, std::size_t max_output,
                 std::string& output, const std::function<bool(const std::string&)>& answered) {
    std::size_t written = 0;
    bool out_open = true, overflow = false;
    for (;;) {
        // Asked before the clock is read, so an answer completed by the last read wins over a
        // deadline passed meanwhile.
        if (answered(output)) return Outcome::answered;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Outcome::timed_out;
        pollfd fds[3];
        int n = 0;
        int in_at = -1, out_at = -1, pid_at = -1;
        // Only descriptors still of interest are polled, each index staying -1 when left out. A
        // fully sent input or a closed output would otherwise wake poll at every turn.
        if (written < input.size()) fds[in_at = n++] = {c.in.get(), POLLOUT, 0};
        if (out_open) fds[out_at = n++] = {c.out.get(), POLLIN, 0};
        if (c.pid_fd.get() >= 0) fds[pid_at = n++] = {c.pid_fd.get(), POLLIN, 0};
        // Without a process descriptor (old kernels) the child is looked at
        // every few milliseconds once its output is closed.
        const bool blind = c.pid_fd.get() < 0 && !out_open;
        const int wait_ms = blind ? 5 : static_cast<int>(std::min<long long>(left.count(), 1000));
        if (::poll(fds, static_cast<nfds_t>(n), wait_ms) < 0 && errno != EINTR) return Outcome::timed_out;
        if (in_at >= 0 && fds[in_at].revents) {
            const ssize_t sent = ::send(c.in.get(), input.data() + written, input.size() - written, MSG_NOSIGNAL);
            if (sent > 0) written += static_cast<std::size_t>(sent);
            // A child that stops reading early has its say on its output.
            if (sent < 0 && errno != EAGAIN && errno != EINTR) written = input.size();
        }
        // A hang-up or error leads to a read just as data does; the read is what finds end of
        // file.
        if (out_at >= 0 && fds[out_at].revents) out_open = drain(c.out.get(), output, max_output, overflow);
        if (overflow) return Outcome::overflow;
        const bool look = pid_at >= 0 ? fds[pid_at].revents != 0 : !out_open;
        if (look && reap_if_ended(c)) {
            // What the child wrote just before it ended is still in the pipe.
            if (out_open) drain(c.out.get(), output, max_output, overflow);
            if (overflow) return Outcome::overflow;
            // A worker that replies and exits at once has still answered.
            return answered(output) ? Outcome::answered : Outcome::child_ended;
        }
    }
}

// The child must be reaped for the last part, which reads wait_status. An answered outcome gets
// here when the reply was longer than its header declares.
void record_end(const Child& c, Outcome outcome, ChildResult& result) {
    switch (outcome) {
        case Outcome::timed_out: result.end = ChildEnd::timed_out; return;
        case Outcome::overflow: result.end = ChildEnd::output_too_large; return;
        case Outcome::answered:
        case Outcome::child_ended: break;
    }
    if (WIFEXITED(c.wait_status)) {
        result.end = ChildEnd::exited;
        result.exit_code = WEXITSTATUS(c.wait_status);
    } else {
        result.end = ChildEnd::signalled;
        result.signal = WIFSIGNALED(c.wait_status) ? WTERMSIG(c.wait_status) : 0;
    }
}

// Least significant byte first on every machine: 258 becomes 2, 1 and six zeros.
void put_number(std::string& out, std::uint64_t v) {
    for (std::size_t i = 0; i < FRAME_NUMBER; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

std::uint64_t get_number(const char* p) {
    std::uint64_t v = 0;
    // Without the unsigned char step, a byte of 0xff would widen to all ones where char is signed
    // and spoil the higher bytes.
    for (std::size_t i = 0; i < FRAME_NUMBER; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// Loops because a read may return less than asked. On false, part of the buffer may already be
// filled.
bool read_exactly(int fd, char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd, p, n);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

bool read_number(int fd, std::uint64_t& v) {
    char buf[FRAME_NUMBER];
    if (!read_exactly(fd, buf, sizeof buf)) return false;
    v = get_number(buf);
    return true;
}

// Idle workers by program and arguments.
class WorkerPool {
public:
    ~WorkerPool() {
        // Closing their input ends them; the process is ending anyway.
        for (auto& [key, list] : idle_)
            for (auto& w : list) w.child.in.reset();
    }
    struct Worker {
        Child child;
        int uses = 0;
    };
    std::optional<Worker> take(const std::string& key) {
        std::lock_guard lock(mutex_);
        auto& list = idle_[key];
        while (!list.empty()) {
            Worker w = std::move(list.back());
            list.pop_back();
            // Ended workers are dropped here, already reaped, including one that exited right
            // after its last answer.
            if (!reap_if_ended(w.child)) return w;
        }
        return std::nullopt;
    }
    // The worker must have no unread output, or it would be taken as the start of its next answer.
    void give_back(const std::string& key, Worker w) {
        std::lock_guard lock(mutex_);
        idle_[key].push_back(std::move(w));
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::vector<Worker>> idle_;
};

WorkerPool& worker_pool() {
    static WorkerPool pool;
    return pool;
}

// The regular-file test is needed because folders can pass X_OK too, where it means the right to
// search.
bool is_executable_file(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

}  // namespace

ChildResult ask_worker(const fs::path& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& request, const ChildLimits& limits) {
    ChildResult result;
    std::string key = program.string();
    // A zero byte cannot occur inside a program argument, so "a b" and "a", "b" give different
    // keys.
    for (const auto& a : args) key += '\0' + a;
    std::optional<WorkerPool::Worker> worker = worker_pool().take(key);
    if (!worker) {
        std::optional<Child> child = spawn(program, args, limits, result.errors);
        if (!child) return result;
        worker = WorkerPool::Worker{std::move(*child), 0};
    }
    Child& c = worker->child;
    // Needed for reused workers too, as their processor time adds up from request to request.
    set_cpu_budget(c.pid, limits.cpu_seconds);

    std::string frame;
    put_number(frame, request.size());
    for (const auto& part : request) {
        put_number(frame, part.size());
        frame += part;
    }
    bool oversized = false;
    // Waits for the 16 header bytes, then for the declared length. A length over the limit also
    // returns true, which stops the exchange at once, with oversized telling the two cases apart.
    auto answered = [&](const std::string& out) {
        if (out.size() < 2 * FRAME_NUMBER) return false;
        const std::uint64_t length = get_number(out.data() + FRAME_NUMBER);
        if (length > limits.max_output_bytes) return oversized = true;
        return out.size() >= 2 * FRAME_NUMBER + length;
    };
    std::string reply;
    const Outcome outcome =
        exchange(c, frame, Clock::now() + limits.wall, limits.max_output_bytes + 2 * FRAME_NUMBER, reply, answered);
    // The size must match exactly, since surplus bytes would run into the next answer.
    if (outcome == Outcome::answered && !oversized && reply.size() == 2 * FRAME_NUMBER + get_number(reply.data() + FRAME_NUMBER)) {
        result.end = ChildEnd::exited;
        result.exit_code = static_cast<int>(get_number(reply.data()));
        result.output = reply.substr(2 * FRAME_NUMBER);
        // The request just answered is counted first, so the 200th is a worker's last.
        if (++worker->uses < WORKER_USES) {
            // c refers into this worker and must not be used after the move.
            worker_pool().give_back(key, std::move(*worker));
        } else {
            finish(c);
        }
        return result;
    }
    // Has to precede record_end, which reads the status collected here.
    finish(c);
    record_end(c, oversized ? Outcome::overflow : outcome, result);
    return result;
}

std::optional<std::vector<std::string>> read_worker_request(int fd, std::size_t max_bytes) {
    std::uint64_t count = 0;
    // End of input and a malformed count both give nothing.
    if (!read_number(fd, count) || count > 64) return std::nullopt;
    std::vector<std::string> parts;
    std::size_t total = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t length = 0;
        // Compares with the room left, as total + length could wrap. With max_bytes 100 and 70
        // already taken, 30 passes and 31 is refused, before any memory is reserved for it.
        if (!read_number(fd, length) || length > max_bytes - std::min(max_bytes, total)) return std::nullopt;
        total += length;
        std::string part(length, '\0');
        if (!read_exactly(fd, part.data(), part.size())) return std::nullopt;
        parts.push_back(std::move(part));
    }
    return parts;
}

bool write_worker_answer(int fd, int status, std::string_view payload) {
    std::string head;
    // A negative status survives the trip: -1 is sent as eight 0xff bytes and ask_worker's cast to
    // int gives -1 again.
    put_number(head, static_cast<std::uint64_t>(status));
    put_number(head, payload.size());
    for (std::string_view part : {std::string_view(head), payload}) {
        // write may take only part, so the view shrinks by what went out; an empty payload sends
        // the header alone.
        while (!part.empty()) {
            const ssize_t n = ::write(fd, part.data(), part.size());
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            part.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    return true;
}

std::vector<fs::path> helper_program_folders() {
    std::vector<fs::path> folders;
    if (const char* dir = std::getenv("ELVARIN_HELPER_DIR"); dir && *dir) folders.emplace_back(dir);
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        folders.push_back(self.parent_path());
        folders.push_back(self.parent_path().parent_path() / "libexec" / "elvarin");
    }
    // Test and benchmark programs sit one folder below the top of the build
    // tree, which CMake marks with its cache. Looked up by that mark rather than
    // by a path compiled in, so programs built in two folders are the same bytes;
    // an installed program's parent folder holds no such file.
    if (!ec) {
        const fs::path above = self.parent_path().parent_path();
        std::error_code missing;
        if (fs::is_regular_file(above / "CMakeCache.txt", missing)) folders.push_back(above);
    }
    return folders;
}

std::optional<fs::path> find_helper_program(std::string_view name) {
    for (const fs::path& folder : helper_program_folders()) {
        fs::path candidate = folder / name;
        if (is_executable_file(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace elvarin
