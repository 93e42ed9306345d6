// The preview machinery without a window: a runner that runs and delivers
// only when the test says so, to place each result exactly.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/preview_controller.h"

namespace elvarin {
namespace {

class ManualRunner : public BackgroundRunner {
public:
    void run(std::function<void()> work, std::function<void()> deliver) override {
        jobs.push_back({std::move(work), std::move(deliver)});
    }
    // Runs the oldest job and hands its result back.
    void finish_one() {
        auto job = std::move(jobs.front());
        jobs.pop_front();
        job.first();
        job.second();
    }
    std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;
};

struct Recorder {
    ManualRunner runner;
    std::vector<int> computed, shown;
    std::vector<std::uint64_t> dropped;
    std::unique_ptr<PreviewController<int, int>> preview = std::make_unique<PreviewController<int, int>>(
        runner, [this](const int& r) { computed.push_back(r); return r * 10; },
        [this](int& result, const int&) { shown.push_back(result); },
        [this](std::uint64_t token) { dropped.push_back(token); });
};

TEST(PreviewController, OneJobAtATimeAndABurstEndsWithItsLastRequest) {
    Recorder t;
    for (int r = 1; r <= 5; ++r) t.preview->request(r);
    ASSERT_EQ(t.runner.jobs.size(), 1u);
    EXPECT_TRUE(t.preview->busy());
    t.runner.finish_one();  // the first settings still show: they are of this picture
    ASSERT_EQ(t.runner.jobs.size(), 1u);
    t.runner.finish_one();
    EXPECT_EQ(t.computed, (std::vector<int>{1, 5}));
    EXPECT_EQ(t.shown, (std::vector<int>{10, 50}));
    EXPECT_EQ(t.dropped.size(), 3u);  // 2, 3 and 4 were replaced while they waited
    EXPECT_FALSE(t.preview->busy());
    ASSERT_NE(t.preview->last_request(), nullptr);
    EXPECT_EQ(*t.preview->last_request(), 5);
}

TEST(PreviewController, ALatestRequestOrACancelDropsWhatIsUnderWay) {
    Recorder t;
    t.preview->request(1);
    t.preview->request_latest(2);
    t.runner.finish_one();
    t.runner.finish_one();
    EXPECT_EQ(t.shown, (std::vector<int>{20}));
    EXPECT_EQ(t.dropped.size(), 1u);

    t.preview->request(3);
    t.preview->cancel();
    t.runner.finish_one();
    EXPECT_EQ(t.shown, (std::vector<int>{20}));
    EXPECT_TRUE(t.runner.jobs.empty());

    // A result made elsewhere becomes the cache and outranks a job under way.
    t.preview->request(4);
    t.preview->set_last(7, 70);
    t.runner.finish_one();
    EXPECT_EQ(t.shown, (std::vector<int>{20}));
    EXPECT_EQ(*t.preview->last_request(), 7);
    EXPECT_EQ(*t.preview->last_result(), 70);
}

TEST(PreviewController, AResultThatComesBackAfterItsOwnerIsGoneIsDropped) {
    Recorder t;
    t.preview->request(1);
    EXPECT_EQ(preview_jobs_in_flight(), 1);
    t.preview.reset();
    t.runner.finish_one();  // must not touch the destroyed controller
    EXPECT_TRUE(t.shown.empty());
    EXPECT_EQ(preview_jobs_in_flight(), 0);
}

}  // namespace
}  // namespace elvarin
