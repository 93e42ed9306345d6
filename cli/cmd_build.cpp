// elvarin-cli build: every output of a project file, redoing only what
// changed since the last build, optionally one shard of it, optionally
// integrated into a library afterwards.
#include <iostream>
#include <map>

#include "app/version.h"
#include "catalogue/castrelle_root.h"
#include "catalogue/integration_run.h"
#include "i18n/messages.h"
#include "cli/absolute_path.h"
#include "cli/args.h"
#include "cli/batch_settings.h"
#include "cli/command.h"
#include "cli/style_options.h"
#include "platform/interrupt.h"
#include "platform/parallel.h"
#include "platform/path_text.h"
#include "project/project_build.h"

namespace elvarin::cli {

namespace {

// A style read as `batch` would read the same options.
BatchJob job_of_style(const Style& style) {
    // The mode has to be settled before the arguments can be parsed, because the option table is
    // looked up under both "batch" and the mode's name. A style that names no mode is read as
    // anim, so its arguments are then held to the options of that mode.
    const CheckedStyle checked = check_style(style, "batch");
    BatchJob job;
    job.mode = checked.mode.value_or(BatchMode::anim);
    const Args args(checked.arguments, command_options("batch", mode_name(job.mode)));
    apply_settings_options(job, args);
    return job;
}

// Needs project.integration to be set, since it is dereferenced without a test: run() refuses
// --integrate without the table before anything is built. Returns a JSON array with one object per
// category that was run, which run() puts in the summary and searches for errors to choose the
// exit status.
ojson integrate_records(const Project& project, const BuildReport& report, bool quiet) {
    const ProjectIntegration& how = *project.integration;
    // Asked once here, then handed to the form check of each category, so all the runs of one
    // build go by the same answer.
    const bool admin_machine = is_admin_machine();
    if (how.mode == IntegrationMode::admin && !admin_machine)
        throw std::runtime_error("admin mode refused: this machine is not an administrator machine");
    // One run per category, each with its own undo step, in the order of the categories' names.
    std::map<std::string, std::vector<IconRecord>> by_category;
    // A picture's own category wins over the one of the [integrate] table. With "meteo" in the
    // table and pictures A (none), B ("routes") and C (none), "meteo" receives the records of A
    // then C, and "routes" those of B. Records keep the report's order inside a category. The
    // lookup creates the entry, so a category whose pictures hold no record still gets a run, with
    // an empty list.
    for (const auto& p : report.pictures)
        by_category[p.category.value_or(how.category)].insert(by_category[p.category.value_or(how.category)].end(),
                                                               p.records.begin(), p.records.end());
    ojson runs = ojson::array();
    for (const auto& [category, records] : by_category) {
        IntegrationForm form;
        form.mode = how.mode;
        form.root = how.root;
        form.pack_name = how.pack;
        form.category = category;
        // The form is checked again for each category because the category is part of it. A
        // refused form has no plan, only the key of a message, which is translated here and ends
        // the whole command.
        const IntegrationCheck check = check_integration_form(form, admin_machine);
        if (!check.plan) throw std::runtime_error(t(check.error_key));
        // Stays empty when the table sets no duplicate policy, which leaves the choice to
        // run_integration. Otherwise every conflict gets the same answer; the policy is copied
        // into the callback, which therefore holds no reference to the project.
        ConflictCallback on_conflict;
        if (how.on_duplicate) on_conflict = [policy = *how.on_duplicate](const std::string&) { return policy; };
        LogCallback say;
        if (!quiet) say = [](const std::string& line) { std::cerr << line << '\n'; };
        const IntegrationResult result = run_integration(records, *check.plan, on_conflict, say);
        runs.push_back(ojson{{"category", category},
                             {"integrated", result.integrated},
                             {"skipped", result.skipped},
                             {"errors", result.errors}});
        // Tested after the result is stored, so a run cut short by a signal still appears in the
        // array. The categories after it are not started and have no entry.
        if (interrupt_requested()) break;
    }
    return runs;
}

// Checks everything that can be refused first, then builds, prints the records, integrates if
// asked, and prints the summary as the last line of stdout. Keep that order: the records are
// already out if the integration throws, and the integration's result has to be known before the
// summary is written.
int run(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("build"));
    if (args.positional().size() != 1) throw UsageError("one PROJECT file is required");
    BuildOptions options;
    if (auto s = args.get("shard")) {
        options.shard = parse_shard(*s);
        if (!options.shard) throw UsageError("--shard must be K/N with 1 <= K <= N, not '" + *s + "'");
    }
    // The CPU count is only the default: --jobs replaces it. The range is tested on the signed
    // value, before the cast to unsigned, where -1 would otherwise turn into a huge thread count.
    options.jobs = available_cpus();
    if (auto j = args.integer("jobs")) {
        if (*j < 1 || *j > 1024) throw UsageError("--jobs must be between 1 and 1024");
        options.jobs = static_cast<unsigned>(*j);
    }
    set_worker_count(options.jobs);
    options.version = APP_VERSION;
    const bool quiet = args.flag("quiet");
    options.intake_console = quiet ? nullptr : stderr;

    Project project;
    try {
        project = read_project_file(utf8_to_path(args.positional().front()));
    } catch (const ProjectFileError& e) {
        // An unreadable project is reported as a usage error, and so is a ProjectFileError thrown
        // later by build_project; other exceptions pass through unchanged.
        throw UsageError(e.what());
    }
    // Refused before the build, so that a long run does not end on a missing table. Without
    // --integrate the table is simply not used, even when the project has one.
    if (args.flag("integrate") && !project.integration)
        throw UsageError(path_to_utf8(project.file) + ": integrate: --integrate needs an [integrate] table");

    stop_cleanly_on_signals();
    LogSink log;
    // With --quiet the sink stays empty, so no line is formatted at all. The warnings printed
    // after the build do not go through it and appear on stderr even then.
    if (!quiet) log = [](const LogLine& l) { std::cerr << format_log_line(l) << '\n'; };
    BuildReport report;
    try {
        report = build_project(project, job_of_style, options, log);
    } catch (const ProjectFileError& e) {
        throw UsageError(e.what());
    }
    for (const auto& w : report.warnings) std::cerr << "elvarin-cli build: warning: " << w << '\n';
    // One line per record, not per picture: a picture with eight records prints eight lines here
    // but adds only 1 to "ok" below.
    for (const auto& p : report.pictures)
        for (const auto& rec : p.records) print_json_line(record_to_json(rec));

    ojson summary;
    summary["ok"] = report.pictures.size();
    summary["total"] = report.total;
    summary["rebuilt"] = report.rebuilt;
    summary["up_to_date"] = report.up_to_date;
    summary["removed"] = report.removed;
    ojson failed = ojson::array();
    for (const auto& f : report.failures)
        failed.push_back(ojson{{"file", f.file_name}, {"path", absolute_path_text(f.picture)}, {"error", f.error}});
    summary["failed"] = failed;
    summary["folder"] = absolute_path_text(project.output);
    // The key depends on what the project asks for, not on what was made: a project with contact
    // sheets gets the list even when it is empty, and one without them has no such key.
    if (project.contact_sheet) {
        ojson pages = ojson::array();
        for (const auto& page : report.contact_sheets) pages.push_back(absolute_path_text(page));
        summary["contact_sheets"] = pages;
    }
    // Written back in the K/N form that --shard takes, for example "2/5"; a build of the whole
    // project has no "shard" key.
    if (options.shard)
        summary["shard"] = std::to_string(options.shard->index) + "/" + std::to_string(options.shard->count);
    // A signal during the build skips the integration altogether, and the summary then has no
    // "integration" key.
    if (args.flag("integrate") && !interrupt_requested()) summary["integration"] = integrate_records(project, report, quiet);
    // The second test catches a signal that came after build_project returned, for example while a
    // category was being integrated.
    if (report.interrupted || interrupt_requested()) summary["interrupted"] = true;
    print_json_line(ojson{{"summary", summary}});
    // The signal's status comes before the verdict on failures, so an interrupted build that also
    // had failures still exits with the interruption's code.
    if (interrupt_requested()) return interrupted_status();
    // Only the errors of a category count against the exit status: skipped icons do not. Two
    // categories with 3 skipped and no error give EXIT_OK, while a single error in either one
    // gives EXIT_FAILED even though every picture was built.
    bool integration_failed = false;
    if (summary.contains("integration"))
        for (const auto& r : summary["integration"]) integration_failed = integration_failed || !r["errors"].empty();
    return report.failures.empty() && !integration_failed ? EXIT_OK : EXIT_FAILED;
}

// Nothing in this file calls run() directly: constructing this constant hands it over with the
// command's name and texts. The help is written by hand, apart from the table that
// command_options("build") returns, so a changed option has to be changed in both places.
const CommandRegistrar reg{{
    "build",
    "make every icon of a project file, redoing only what changed",
    "Usage: elvarin-cli build PROJECT [--shard K/N] [--jobs N] [--integrate] [--quiet]\n\n"
    "Makes every output of the project file PROJECT (TOML: the pictures, the output\n"
    "folder, the style, per-picture rules and the integration; see docs/projects.md)\n"
    "with the batch engine. The build remembers beside its outputs what made each\n"
    "file (the picture's content hash, the settings, the program version): a\n"
    "rebuild redoes only the pictures whose inputs changed or whose outputs are\n"
    "missing or changed, removes the outputs the project no longer asks for (only\n"
    "files it made itself, unchanged since), and leaves every other file untouched.\n"
    "The bytes are the same for any --jobs, any shard split and any order of the\n"
    "pictures in the file.\n\n"
    "stderr: the run log (not with --quiet). stdout: one JSON record per output of\n"
    "the project (or shard), made now or before, in the order of the pictures'\n"
    "names, then {\"summary\": {\"ok\": N, \"total\": N, \"rebuilt\": N, \"up_to_date\": N,\n"
    "\"removed\": [...], \"failed\": [...], \"folder\": PATH}}. Exit 0 when every\n"
    "picture has its outputs, 1 when any failed (the others are made), 2 for a\n"
    "project or style that cannot be read (file, line and key named).\n\n"
    "Options:\n"
    "  --shard K/N       make only part K of N (1 <= K <= N), chosen by a stable hash\n"
    "                    of each picture's first output name; N shards together make\n"
    "                    the files of one build, and their records merged give the\n"
    "                    same library (elvarin-cli integrate --records)\n"
    "  --jobs N          threads of the whole run (default: the CPUs this process may use)\n"
    "  --integrate       then integrate every output as the project's [integrate]\n"
    "                    table says (one run, with its undo step, per category);\n"
    "                    the summary adds \"integration\": [{\"category\", \"integrated\",\n"
    "                    \"skipped\", \"errors\"}...]\n"
    "  --quiet           no run log",
    run,
}};

}  // namespace
}  // namespace elvarin::cli
