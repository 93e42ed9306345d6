#pragma once
// The machinery behind every live preview (the Animations tab, the Fixed icons
// tab and the batch window): the request token, the coalescing of requests and
// the last result. Work runs through a BackgroundRunner, which the Qt layer
// provides (a joinable pool, results posted to the interface thread); every
// call here happens on the interface thread.
//
// At most one job of a controller runs at a time. A request made while one
// runs waits, replacing any request that was already waiting, so a slider
// drag costs one job at a time and ends with the latest settings.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace elvarin {

class BackgroundRunner {
public:
    virtual ~BackgroundRunner() = default;
    // Runs `work` off the interface thread, then `deliver` on it. `deliver`
    // runs even when the requester is gone: it must check for that itself.
    virtual void run(std::function<void()> work, std::function<void()> deliver) = 0;
};

// Background jobs of every preview controller still held by a runner (tests wait for none).
int preview_jobs_in_flight();
namespace detail {
std::atomic<int>& preview_job_counter();
}

template <class Request, class Result>
class PreviewController {
public:
    using Compute = std::function<Result(const Request&)>;
    using Deliver = std::function<void(Result&, const Request&)>;
    // A request whose result will never be shown: replaced while it waited,
    // or its result came back after a newer request or a cancel.
    using Dropped = std::function<void(std::uint64_t token)>;

    PreviewController(BackgroundRunner& runner, Compute compute, Deliver deliver, Dropped dropped = {})
        : runner_(runner), compute_(std::move(compute)), deliver_(std::move(deliver)), dropped_(std::move(dropped)) {}
    ~PreviewController() { *alive_ = false; }
    PreviewController(const PreviewController&) = delete;
    PreviewController& operator=(const PreviewController&) = delete;

    // Asks for a result; the job already running (for earlier settings of the
    // same picture) still shows its result when it comes back.
    void request(Request r) { enqueue(std::move(r), false); }
    // Asks for a result that supersedes everything asked before: nothing
    // earlier is shown any more (a new picture, another batch row).
    void request_latest(Request r) { enqueue(std::move(r), true); }
    // Nothing asked so far is shown any more.
    void cancel() {
        ++token_;
        drop_waiting();
    }

    std::uint64_t token() const { return token_; }
    bool busy() const { return running_; }
    // The last result delivered and its request: the frame cache.
    const Request* last_request() const { return last_ ? &last_->first : nullptr; }
    Result* last_result() { return last_ ? &last_->second : nullptr; }
    // A result made outside the controller (the export's synchronous frames)
    // becomes the last one; whatever is under way is no longer shown.
    void set_last(Request r, Result result) {
        cancel();
        last_ = std::make_pair(std::move(r), std::move(result));
    }

private:
    void enqueue(Request r, bool supersede) {
        if (supersede) ++token_;
        drop_waiting();
        waiting_ = std::make_pair(std::move(r), token_);
        start_waiting();
    }
    void drop_waiting() {
        if (waiting_ && dropped_) dropped_(waiting_->second);
        waiting_.reset();
    }
    void start_waiting() {
        if (running_ || !waiting_) return;
        running_ = true;
        auto job = std::make_shared<std::pair<Request, Result>>(std::move(waiting_->first), Result{});
        const std::uint64_t token = waiting_->second;
        waiting_.reset();
        // Counted until the runner lets go of the job, delivered or dropped
        // unrun at shutdown.
        ++detail::preview_job_counter();
        std::shared_ptr<void> counted(nullptr, [](void*) { --detail::preview_job_counter(); });
        runner_.run([job, counted, compute = compute_] { job->second = compute(job->first); },
                    [this, alive = alive_, job, counted, token] {
                        if (!*alive) return;
                        running_ = false;
                        if (token == token_) {
                            last_ = std::move(*job);
                            deliver_(last_->second, last_->first);
                        } else if (dropped_) {
                            dropped_(token);
                        }
                        start_waiting();
                    });
    }

    BackgroundRunner& runner_;
    Compute compute_;
    Deliver deliver_;
    Dropped dropped_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::uint64_t token_ = 0;
    bool running_ = false;
    std::optional<std::pair<Request, std::uint64_t>> waiting_;
    std::optional<std::pair<Request, Result>> last_;
};

}  // namespace elvarin
