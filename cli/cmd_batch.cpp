// elvarin-cli batch: a whole list of pictures with one set of settings, as the
// batch window runs it, optionally several pictures at once.
//
// stderr: the run log "[HH:MM:SS] message" (none with --quiet) and, on a
// terminal only, a progress bar. stdout: one JSON record per file written, in
// the order a one-job run writes them, then {"summary": {...}}.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

#include "batch/batch_engine.h"
#include "batch/batch_naming.h"
#include "batch/batch_precheck.h"
#include "batch/progress_line.h"
#include "batch/contact_sheet.h"
#include "cli/absolute_path.h"
#include "cli/anim_options.h"
#include "cli/args.h"
#include "cli/batch_settings.h"
#include "cli/command.h"
#include "cli/dry_run.h"
#include "cli/fixed_options.h"
#include "cli/name_list.h"
#include "cli/pending_records.h"
#include "cli/style_options.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/parallel.h"
#include "platform/path_text.h"
#include "platform/terminal.h"

namespace elvarin::cli {

namespace {

// ---- Console ---------------------------------------------------------------

// stderr's lines and, on a terminal that takes escapes, the progress bar:
// the bar is cleared before every line (the engines' own lines included, see
// intake_console()), so a line never lands after a bar fragment, and it fits
// the terminal's width.
class Console {
public:
    // The bar needs both a run that is not quiet and a terminal that takes escapes; otherwise bar_
    // stays false and the drawing helpers write nothing. The sink's lambda keeps the address of
    // this object, so a Console has to stay where it was built.
    Console(bool quiet, std::size_t total)
        : quiet_(quiet), bar_(!quiet && terminal_takes_escapes(STDERR_FILENO)), total_(total),
          intake_([this](std::string_view text) { message(std::string(text)); }) {}

    // --quiet drops the log lines here and nowhere else: message() and json() still write, so
    // notices about refused outputs and the records come through.
    void line(const LogLine& l) {
        if (quiet_) return;
        message(format_log_line(l));
    }
    // Clearing, writing and redrawing happen under one lock, so a line from another thread cannot
    // land between the bar's removal and its return.
    void message(const std::string& text) {
        const std::lock_guard lock(mutex_);
        clear_bar();
        std::cerr << text << '\n';
        draw_bar();
    }
    // The record goes to stdout and the bar to stderr, but on a terminal both share the screen, so
    // the bar has to make way here as well.
    void json(const ojson& value) {
        const std::lock_guard lock(mutex_);
        clear_bar();
        print_json_line(value);
        draw_bar();
    }
    void progress(std::size_t done) {
        const std::lock_guard lock(mutex_);
        done_ = done;
        draw_bar();
    }
    // Turning bar_ off after the last clearing keeps later calls from drawing the bar again;
    // message() and json() go on working without it.
    void close() {
        const std::lock_guard lock(mutex_);
        clear_bar();
        bar_ = false;
    }
    // Where the picture intake writes its line about white detail (from the
    // workers): through this console, or nowhere with --quiet.
    std::FILE* intake_console() const { return quiet_ ? nullptr : intake_.file(); }

private:
    // The caller must hold mutex_. The sequence goes back to the start of the line and erases it
    // to the end; drawn_ keeps it from being sent when no bar is on the screen.
    void clear_bar() {
        if (bar_ && drawn_) std::cerr << "\r\033[K" << std::flush;
        drawn_ = false;
    }
    // The caller must hold mutex_. With a total of zero there is no progress to show, so nothing
    // is drawn.
    void draw_bar() {
        if (!bar_ || total_ == 0) return;
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        // Read at every draw: the window may be resized during the run.
        std::cerr << "\r\033[K" << progress_line(done_, total_, elapsed, terminal_columns(STDERR_FILENO))
                  << std::flush;
        drawn_ = true;
    }

    // Guards the bar's state and the order of the output. It is not recursive: the public methods
    // that write take it, so the private helpers must not, nor may one locking method call another
    // while it holds it.
    std::mutex mutex_;
    bool quiet_;
    bool bar_;
    bool drawn_ = false;
    std::size_t total_;
    std::size_t done_ = 0;
    // A steady clock, so a change of the system time during the run does not distort the elapsed
    // time.
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // Declared last, so it is built after the mutex and the bar state its lambda uses, and
    // destroyed before them.
    LineSink intake_;
};

// --dry-run: every file of the plan and what the run would do with it.
int report_batch_plan(const BatchJob& job, const std::optional<OverwritePolicy>& policy) {
    DryRunReport report;
    for (const PicturePlan& picture : plan_batch(job).pictures) {
        for (const PlannedOutput& o : picture.outputs) {
            // A refusal outranks the rest, even when the file exists. A file already present gives
            // "exists" without a policy, otherwise "skip" or "replace" as the policy says; an
            // absent one stays at "write".
            DryAction action = DryAction::write;
            if (o.refused != OutputRefusal::none) action = DryAction::refused;
            else if (output_present(o))
                action = !policy ? DryAction::exists
                                 : *policy == OverwritePolicy::skip ? DryAction::skip : DryAction::replace;
            // An animation's static preview is written first.
            if (!o.preview_path.empty()) report.file(action, o.preview_path, picture.picture);
            report.file(action, o.path, picture.picture);
        }
    }
    // The sheets are written last, replacing earlier ones; their "picture" is their folder.
    if (job.contact_sheet)
        for (const PlannedSheetFile& f : planned_contact_sheet_files(BatchEngine(job))) {
            if (f.refused) report.file(DryAction::refused, f.path, f.path.parent_path());
            else report.file_replacing(f.path, f.path.parent_path());
        }
    report.summary();
    // The plan itself succeeded, so the exit code is EXIT_OK even when some outputs are listed as
    // refused or as existing.
    return EXIT_OK;
}

// --mode decides which settings options exist, so it is read before the rest.
std::optional<std::string> find_mode(const std::vector<std::string>& argv) {
    // The last --mode wins, as in Args::get(), so this early look and the full parsing agree on
    // repeated options. A --mode at the very end has no value and changes nothing here.
    std::optional<std::string> mode;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (argv[i] == "--") break;
        if (argv[i] == "--mode" && i + 1 < argv.size()) mode = argv[++i];
        else if (argv[i].rfind("--mode=", 0) == 0) mode = argv[i].substr(7);
    }
    return mode;
}

// Serves both "failed" and "not_done", which is why the two lists have the same form.
ojson failure_list(const std::vector<PictureFailure>& list) {
    ojson out = ojson::array();
    for (const auto& f : list)
        out.push_back(ojson{{"file", f.file_name}, {"path", absolute_path_text(f.picture)}, {"error", f.error}});
    return out;
}

ojson summary_json(const BatchSummary& s, const BatchJob& job, const std::vector<std::filesystem::path>& pages) {
    ojson summary;
    summary["ok"] = s.ok;
    summary["total"] = s.total;
    summary["failed"] = failure_list(s.failures);
    summary["folder"] = absolute_path_text(s.folder);
    summary["files"] = s.file_names;
    // A signal counts even when the summary does not say the run was interrupted, for instance
    // when it came after the last picture; "not_done" can then be an empty list.
    if (s.interrupted || interrupt_requested()) {
        summary["interrupted"] = true;
        summary["not_done"] = failure_list(s.not_done);
    }
    // The key is present whenever sheets were asked for, with an empty list when no page was
    // written.
    if (job.contact_sheet) {
        ojson list = ojson::array();
        for (const auto& p : pages) list.push_back(absolute_path_text(p));
        summary["contact_sheets"] = list;
    }
    return summary;
}

// A picture whose result never came, as a stop at once leaves it: its whole
// files (and their records), the rest removed.
PictureResult stopped_picture(const BatchEngine& engine, std::size_t index, const PendingRecords::Pending& unfinished) {
    PictureResult r;
    r.index = index;
    r.file_name = engine.plan().pictures[index].file_name;
    r.picture = engine.plan().pictures[index].picture;
    r.interrupted = true;
    // A picture without an entry has no whole file, so its records and written names stay empty.
    // Otherwise the names are cut from the record paths: "/out/a.apng" gives "a.apng".
    if (const auto it = unfinished.find(index); it != unfinished.end()) {
        r.records = it->second;
        for (const auto& rec : r.records) r.written.push_back(path_to_utf8(utf8_to_path(rec.path).filename()));
    }
    return r;
}

// Each name brings its own line break in front, so the text can follow a colon directly and ends
// without a blank line.
std::string names_list(const std::vector<PlannedConflict>& list) {
    std::string text;
    for (const auto& c : list) text += "\n  " + path_to_utf8(c.path);
    return text;
}

int run(const std::vector<std::string>& command_line) {
    // The style is merged in before find_mode() looks, so a mode that comes from the style file is
    // found like a typed one.
    const std::vector<std::string> argv = with_style(command_line, "batch");
    const auto mode_text = find_mode(argv);
    if (!mode_text) throw UsageError("--mode anim or --mode fixed is required");
    const auto mode = parse_mode(*mode_text);
    if (!mode) throw UsageError("--mode must be anim or fixed, not '" + *mode_text + "'");

    // The mode picks the set of accepted options, so an option declared for the other mode alone
    // is refused here as unknown.
    const Args args(argv, command_options("batch", mode_name(*mode)));
    if (args.flag("null") && !args.has("files-from")) throw UsageError("-0 goes with --files-from");
    BatchJob job;
    job.mode = *mode;
    // Typed pictures come first and the names from the list after them. This order is also the
    // order of the records, and it decides which of two pictures making the same output counts as
    // the earlier one.
    for (const auto& p : args.positional()) job.pictures.push_back(utf8_to_path(p));
    if (auto list = args.get("files-from"))
        for (const auto& p : read_name_list(*list, args.flag("null"))) job.pictures.push_back(utf8_to_path(p));
    if (job.pictures.empty()) throw UsageError("at least one INPUT picture is required");
    // Needs job.mode, set above, and has to come before automatic_suffix(), which derives its text
    // from the job.
    apply_settings_options(job, args);
    job.prefix = args.get("prefix").value_or("");
    // An empty suffix given as "--suffix=" is kept; the automatic one is used only when the option
    // is absent.
    job.suffix = args.get("suffix").value_or(automatic_suffix(job));
    if (auto fault = affix_fault(job.prefix, job.suffix)) throw UsageError(*fault);
    std::optional<OverwritePolicy> policy;
    if (auto e = args.get("existing")) {
        policy = parse_policy(*e);
        // parse_policy() can also yield cancel, which is no choice for a command that asks
        // nothing, so it is refused like an unknown word.
        if (!policy || *policy == OverwritePolicy::cancel)
            throw UsageError("--existing must be overwrite or skip, not '" + *e + "'");
    }
    unsigned jobs = available_cpus();
    if (auto j = args.integer("jobs")) {
        // Checked while the number is still a signed long; after the cast, -1 would have become a
        // huge thread count.
        if (*j < 1 || *j > 1024) throw UsageError("--jobs must be between 1 and 1024");
        jobs = static_cast<unsigned>(*j);
    }
    set_worker_count(jobs);  // the whole command's threads, inner loops included
    job.apng.keep_frames = args.flag("keep-frames");
    job.contact_sheet = args.flag("contact-sheet");
    // Read before the output folder is created, so contradicting switches fail without leaving a
    // folder behind.
    const bool quiet = quiet_option(args);

    const bool dry_run = args.flag("dry-run");
    // A dry run only makes the path absolute; creating the folder is left to the branch for real
    // runs.
    if (auto out = args.get("out"); out && dry_run) {
        job.output_folder = std::filesystem::absolute(utf8_to_path(*out));
    } else if (out) {
        job.output_folder = utf8_to_path(*out);
        std::error_code ec;
        std::filesystem::create_directories(job.output_folder, ec);
        // As long as the folder is there in the end, an error from create_directories() does not
        // matter; ec only supplies the reason when it is not.
        if (!std::filesystem::is_directory(job.output_folder))
            throw std::runtime_error("cannot create the output folder " + path_to_utf8(job.output_folder) +
                                     (ec ? ": " + ec.message() : std::string()));
    }

    if (dry_run) return report_batch_plan(job, policy);
    // A script cannot answer the existing-files question: it must choose.
    const PrecheckResult check = precheck(job, plan_batch(job));
    // Returns before the engine is built, so no picture has been started when the user is asked to
    // choose.
    if (check.needs_policy() && !policy) {
        std::cerr << "elvarin-cli batch: " << check.existing.size()
                  << " output file(s) already exist; choose --existing overwrite or --existing skip:"
                  << names_list(check.existing) << '\n';
        return EXIT_USAGE;
    }
    // Without --existing, this point is reached only when the check needed no policy, so the
    // fallback does not settle a question the user should have answered.
    job.policy = policy.value_or(OverwritePolicy::overwrite);

    // Built before the engine and so destroyed after it: the job that the engine takes over holds
    // the console's stream. The picture count is also read here, while the job still has its list.
    Console console(quiet, job.pictures.size());
    job.intake_console = console.intake_console();  // stdout carries only JSON
    // The job is moved from, so everything below has to read it through engine.job().
    const BatchEngine engine(std::move(job));
    // Sent through message() and not line(), so these notices appear even with --quiet.
    if (!check.replaces_input.empty())
        console.message("elvarin-cli batch: " + std::to_string(check.replaces_input.size()) +
                        " output(s) would replace an input picture and will not be written:" +
                        names_list(check.replaces_input));
    if (!check.duplicates.empty())
        console.message("elvarin-cli batch: " + std::to_string(check.duplicates.size()) +
                        " output(s) are produced by an earlier picture of the list and will not be written again:" +
                        names_list(check.duplicates));

    BatchRun state(engine.total());
    ContactSheetBuilder sheet(engine);
    for (const auto& l : engine.start_lines()) console.line(l);
    stop_cleanly_on_signals("the pictures being made");
    // Records wait for their picture's turn in list order; a stop at once
    // prints them all the same, then the summary of a run stopped there.
    PendingRecords pending;
    // Declared after the engine, the run state and the pending records, which its lambda holds by
    // reference, so it is destroyed before them.
    const LastStepOnStop announce_whole_files([&] {
        pending.print_all([&](const PendingRecords::Pending& unfinished) {
            // Works on a copy, so completing the list for the stopped summary leaves the state of
            // the ordinary run as it was.
            BatchRun stopped = state;
            // Adds the pictures whose results were not counted yet. With five pictures and
            // next_index() at 2, pictures 2, 3 and 4 are added as stopped, each with the records
            // it already had.
            for (std::size_t i = stopped.next_index(); i < engine.total(); ++i)
                stopped.add(stopped_picture(engine, i, unfinished));
            // No sheet pages are passed, so when sheets were asked for, this summary shows an
            // empty "contact_sheets" list.
            return json_line(ojson{{"summary", summary_json(stopped.finish(engine.job()).summary, engine.job(), {})}});
        });
    });
    // Lines come either live or with each result, never both.
    const bool live = runs_one_at_a_time(engine, jobs);
    run_pictures(
        engine, jobs,
        [&](const PictureResult& r) {
            // With several pictures at once, live lines would mix; here the lines of one picture
            // are printed together when its result arrives.
            if (!live)
                for (const auto& l : r.log) console.line(l);
            // Printing the records and advancing the state belong to the same settle() step. The
            // stop step above relies on the state to know which pictures are still to be added.
            pending.settle(r.index, [&] {
                for (const auto& rec : r.records) console.json(record_to_json(rec));
                state.add(r);
            });
            // The engine's job is asked, not the local one, which was emptied by the move.
            if (engine.job().contact_sheet) sheet.add(r);
        },
        [&](const LogLine& l) { console.line(l); }, [&](std::size_t done) { console.progress(done); },
        [&](std::size_t picture, const IconRecord& record) { pending.add(picture, record); });

    ContactSheetFiles sheet_files;
    if (engine.job().contact_sheet) {
        // Written after run_pictures() has returned, since a sheet shows the outputs and failures
        // of the whole list.
        sheet_files = write_contact_sheets(sheet.sheets(), engine);
        for (const auto& l : sheet_files.lines) console.line(l);
    }
    const BatchEnd end = state.finish(engine.job());
    for (const auto& l : end.lines) console.line(l);
    // Closed once the last log line is out, so no bar remains on the screen when the summary is
    // printed without the console's help.
    console.close();
    const BatchSummary& s = end.summary;
    pending.finish([&] { print_json_line(ojson{{"summary", summary_json(s, engine.job(), sheet_files.pages)}}); });
    // An interruption outranks failed pictures: a stopped run returns the signal's code even when
    // some pictures failed as well.
    if (interrupt_requested()) return interrupted_status();
    return s.failed.empty() ? EXIT_OK : EXIT_FAILED;
}

// The help describes the options of both modes, although one run accepts just those of its own.
// Like the other usage texts it is assembled during static initialisation, before run() can be
// called.
const CommandRegistrar reg{{
    "batch",
    "turn a list of pictures into APNG or framed PNG icons with one set of settings",
    std::string(
        "Usage: elvarin-cli batch INPUT... --mode anim|fixed [--out DIR] [--prefix P] [--suffix S]\n"
        "                         [--existing overwrite|skip] [--directions] [--variants]\n"
        "                         [--files-from FILE [-0]] [--jobs N] [--quiet] [--no-castrelle-size] [--keep-frames]\n"
        "                         [--contact-sheet] [--style FILE]\n"
        "                         [animation or fixed options]\n\n"
        "Writes, for every INPUT, PREFIX + STEM + SUFFIX [+ _DIR] [+ _colour] + .apng (mode\n"
        "anim, with a STEM…_static_preview.png beside each) or + .png (mode fixed, 128 × 128),\n"
        "into DIR (created when missing) or, without --out, beside each picture. The\n"
        "suffix defaults to _Elvarin_ and the effect or frame type (_Elvarin_anim,\n"
        "_Elvarin_sans_encadrement when it is off). Prefix and suffix may not hold '/',\n"
        "'\\', ':', '..' or NUL.\n\n"
        "Outputs that already exist need --existing: overwrite replaces them, skip leaves\n"
        "them untouched; without it the command lists them and exits with 2. An output\n"
        "that would replace one of the input pictures, or that an earlier picture of the\n"
        "list already produces, is never written: that picture counts as failed.\n\n"
        "stderr: the run log (not with --quiet) and, on a terminal (not TERM=dumb), a progress bar\n"
        "fitted to its width or to COLUMNS.\n"
        "stdout: one JSON record per file written, in list order, then\n"
        "{\"summary\": {\"ok\": N, \"total\": N, \"failed\": [{\"file\": NAME, \"path\": PATH,\n"
        "\"error\": TEXT}...], \"folder\": PATH, \"files\": [...]}} (with --contact-sheet also\n"
        "\"contact_sheets\": [PAGE...]).\n"
        "Exit 0 when every picture succeeded, 1 when any failed (the others are written).\n"
        "Ctrl-C or SIGTERM stops once the pictures being made are finished: every\n"
        "picture is whole or absent, every file written has its record, the summary\n"
        "adds \"interrupted\": true and \"not_done\" (the pictures not started, in the\n"
        "form of \"failed\"), and the exit code is 130 (143 for SIGTERM). A second Ctrl-C\n"
        "stops at once: the records of every file already whole are printed, the files\n"
        "being written and the previews whose APNG was not written yet are removed, and\n"
        "the summary lists the pictures not finished in \"not_done\".\n\n"
        "Options:\n"
        "  --mode anim|fixed APNG animations or framed PNG icons (required)\n"
        "  --out DIR         output folder (default: each picture's own folder)\n"
        "  --prefix P        text before each stem (default empty)\n"
        "  --suffix S        text after each stem (default: the automatic suffix)\n"
        "  --existing POLICY overwrite or skip existing outputs\n"
        "  --directions      the eight directions N … NO\n"
        "  --variants        the three colour variants noir, gris, blanc\n"
        "  --files-from FILE more pictures, one name a line (\"-\": standard input),\n"
        "                    after the INPUT arguments\n"
        "  -0, --null        the --files-from names are NUL-separated (find -print0)\n"
        "  --jobs N          threads of the whole run, pictures processed at once\n"
        "                    (default: the CPUs this process may use); the\n"
        "                    files and records are the same for any N; one at a time\n"
        "                    with --keep-frames\n"
        "  -q, --quiet       no run log\n"
        "  -v, --verbose     the run log (the default; refused with --quiet)\n"
        "  --dry-run         print every file it would write and what to it: write, replace,\n"
        "                    skip (--existing skip), exists (without --existing) or refused;\n"
        "                    then the contact sheets (--contact-sheet) and a summary; write\n"
        "                    nothing (not even the folder)\n"
        "  --no-castrelle-size  keep the generator's frame size (mode anim)\n"
        "  --keep-frames     also write the frames to frames_temp (mode anim)\n"
        "  --optimize        smaller APNG files, same pixels (mode anim)\n"
        "  --contact-sheet   also write contact_sheet.html (every output, playing, with\n"
        "                    its picture and size, and the failures) and\n"
        "                    contact_sheet.png (a still montage) beside the outputs\n" +
        style_option_usage() + " (its \"mode\" stands\n                    for --mode)\n\n"
        "Animation options (--mode anim):\n") +
        anim_options_usage() + "\n  --sync            the effect takes the icon colour (--tint)" +
        "\n\nFixed options (--mode fixed):\n" + fixed_options_usage(),
    run,
}};

}  // namespace
}  // namespace elvarin::cli
