#pragma once
// The batch run without its windows.
//
// The unit of work is one picture: BatchEngine::process_picture(index) loads
// it, writes every output the job asks for (or skips or refuses them), and
// returns its log lines, its generated icon records, the names it wrote and
// whether it succeeded. It never throws: a failure ends only that picture,
// and what it had already written stays. It reads the engine and nothing
// else that is shared, so several pictures may be processed at once.
//
// BatchRun holds the state of one run (what the progress window shows): the
// next index, the failed pictures, the durations, the records and the clock.
//
// The progress window drives it one picture per timer tick:
//
//   BatchEngine engine(job);                 // job.policy chosen by the confirmation
//   BatchRun run(engine.total());
//   for (auto& l : engine.start_lines()) show(l);
//   // each tick (50 ms before the first, 5 ms between pictures):
//   if (!run.finished()) {
//       if (auto t = run.time_estimate()) time_label = *t;   // else leave it
//       counter = run.counter_text();                         // "i + 1 / total"
//       run.add(engine.process_picture(run.next_index(), show));  // lines shown as they come
//       bar = run.progress_percent();
//   } else {
//       BatchEnd end = run.finish(engine.job());   // end lines, status line, summary data
//   }
//
// A headless caller uses run_pictures(), which may process several pictures
// at once and still hands the results over in list order.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/codec.h"

#include "animated/anim_params.h"
#include "batch/batch_job.h"
#include "batch/batch_precheck.h"
#include "engine/icon_record.h"
#include "imaging/image.h"

namespace elvarin {

// The run log's levels. `time` is the style of the time stamp itself.
enum class LogLevel { step, info, ok, err, warn };
std::string_view level_name(LogLevel level);  // "step", "info", "ok", "err", "warn"

struct LogLine {
    std::string time;  // local time "HH:MM:SS" when the line was made
    LogLevel level = LogLevel::info;
    std::string text;  // the message, without time stamp or line break
    friend bool operator==(const LogLine&, const LogLine&) = default;
};
using LogSink = std::function<void(const LogLine&)>;

// "HH:MM:SS" of the local clock now.
std::string local_time_hms();
// "[HH:MM:SS] message", the form of a run log line.
std::string format_log_line(const LogLine& line);

struct PictureResult {
    std::size_t index = 0;
    std::string file_name;             // the picture's name without folder
    std::filesystem::path picture;     // the picture as the job lists it
    bool ok = false;                   // false: the picture joins the failed list
    double duration_s = 0.0;           // recorded only when ok
    std::vector<LogLine> log;          // every line of this picture, in order
    std::vector<IconRecord> records;   // one per file written, in writing order
    std::vector<std::string> written;  // those files' names without folder, same order
    std::string error;                 // the first failure's text, empty when ok
    // A picture that could not be read: what went wrong and the file, for the
    // windows to say in their own language (other: any other failure).
    ImageFault fault = ImageFault::other;
    std::string fault_file;
    // A stop was asked before the picture was started: ok is false, nothing
    // of it was written, and it is counted as not done rather than failed. A
    // picture once started is always finished, unless the run is stopped at
    // once: its whole files are then its records.
    bool interrupted = false;
};

// Told of each file as soon as it is whole, with its record, on the thread
// that wrote it: for a caller that must be able to announce it before the
// picture's result is handed over.
using WrittenSink = std::function<void(std::size_t picture_index, const IconRecord& record)>;

// A picture of the run that did not succeed, for the summary.
struct PictureFailure {
    std::string file_name;
    std::filesystem::path picture;
    std::string error;
    friend bool operator==(const PictureFailure&, const PictureFailure&) = default;
};

// "~MM:SS restant" from the mean of the last five durations times the
// pictures left (total − index), truncated to whole seconds; nothing before
// the second picture or while no picture has succeeded.
std::optional<std::string> time_estimate_text(const std::vector<double>& durations, std::size_t total,
                                              std::size_t index);

// One fixed icon at 128 × 128 before it is saved: with the frame off, the
// icon squeezed to 93 × 93 at (17, 17) of a transparent icon; with it on,
// render_fixed_icon with the record's frame type and parameters.
Image render_batch_fixed_icon(const Image& icon, std::string_view frame_colour, const BatchFixedParams& p);

class BatchEngine {
public:
    // Works out every output name once (see plan_batch).
    explicit BatchEngine(BatchJob job);

    const BatchJob& job() const { return job_; }
    const BatchPlan& plan() const { return plan_; }
    std::size_t total() const { return job_.pictures.size(); }
    // The animation parameter set every picture starts from (mode anim).
    const AnimParams& run_parameters() const { return run_params_; }

    // "Batch démarré — …" and the settings lines, as the run writes them first.
    std::vector<LogLine> start_lines() const;

    // One picture. `sink`, when given, receives each line as it is made (on
    // the calling thread), besides the copy kept in the result; `written` each
    // file written. Its inner loops run on the process pool (platform/parallel.h).
    PictureResult process_picture(std::size_t index, const LogSink& sink = {}, const WrittenSink& written = {}) const;

private:
    BatchJob job_;
    BatchPlan plan_;
    AnimParams run_params_;
    std::optional<std::string> affix_error_;
};

// What the batch summary shows.
struct BatchSummary {
    std::size_t ok = 0;
    std::size_t total = 0;
    std::vector<std::string> failed;      // pictures' names without folder, in run order
    std::vector<PictureFailure> failures; // the same pictures with their path and reason
    bool interrupted = false;             // a stop was asked before the end
    std::vector<PictureFailure> not_done; // interrupted: pictures not finished (error: what was left)
    std::filesystem::path folder;         // output folder, else the first record's folder, else empty
    std::vector<std::string> file_names;  // every file written, without folder, in writing order
    std::vector<IconRecord> records;
};

struct BatchEnd {
    double total_seconds = 0.0;
    std::vector<LogLine> lines;   // "─── Terminé en …", then "Erreurs :" and "  • name" with failures
    std::string counter_text;     // "ok / total"
    std::string status_line;      // "Lot terminé — ok/total fichiers créés PNG|APNG", for the mode's tab
    std::size_t errors = 0;       // header: batch_done_ok when 0, else batch_done_errors with {n}
    BatchSummary summary;
};

class BatchRun {
public:
    explicit BatchRun(std::size_t total);  // starts the clock

    std::size_t total() const { return total_; }
    std::size_t next_index() const { return next_; }
    bool finished() const { return next_ >= total_; }
    std::string counter_text() const;                 // "i + 1 / total" for the picture about to run
    std::optional<std::string> time_estimate() const;  // for the picture about to run
    double progress_percent() const;                  // after the pictures added so far

    // Takes the result of the next picture (results must come in list order).
    void add(const PictureResult& result);

    const std::vector<std::string>& failed() const { return failed_; }
    bool interrupted() const { return !not_done_.empty(); }
    const std::vector<double>& durations() const { return durations_; }
    const std::vector<IconRecord>& records() const { return records_; }
    const std::vector<std::string>& file_names() const { return file_names_; }

    BatchEnd finish(const BatchJob& job) const;

private:
    std::size_t total_;
    std::size_t next_ = 0;
    std::vector<std::string> failed_;
    std::vector<PictureFailure> failures_;
    std::vector<PictureFailure> not_done_;
    std::vector<double> durations_;
    std::vector<IconRecord> records_;
    std::vector<std::string> file_names_;
    std::chrono::steady_clock::time_point start_;
};

// Processes every picture, up to `jobs` at once on the process pool (0, or
// more than worker_count(): worker_count()), and hands
// each result to on_result on the calling thread, in list order, so files,
// records and their order are the same for any number of jobs. With one job
// the lines reach `live` while a picture runs; with more, lines come with the
// results only. on_done, when given, is called on the calling thread with the
// number of finished pictures each time it grows. Runs one job at a time when
// the keep-frames option is on: every APNG of a folder goes through the same
// "frames_temp" files. `written`, when given, hears of each file as it is
// written, on the thread that wrote it.
// True when run_pictures processes one picture at a time, so that the lines
// reach `live` while a picture runs rather than with its result.
bool runs_one_at_a_time(const BatchEngine& engine, unsigned jobs);

void run_pictures(const BatchEngine& engine, unsigned jobs, const std::function<void(const PictureResult&)>& on_result,
                  const LogSink& live = {}, const std::function<void(std::size_t done)>& on_done = {},
                  const WrittenSink& written = {});

}  // namespace elvarin
