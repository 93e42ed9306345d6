// elvarin-cli integrate: puts generated icons into a Castrelle library, with
// the same checks as the integration dialog.
#include <iostream>
#include <stdexcept>
#include <string>

#include "catalogue/castrelle_root.h"
#include "catalogue/integration_run.h"
#include "catalogue/integration_undo.h"
#include "cli/args.h"
#include "cli/command.h"
#include "cli/dry_run.h"
#include "platform/json_lossless.h"
#include "i18n/messages.h"
#include "platform/settings_file.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"
#include "platform/machine_id.h"
#include "platform/path_text.h"

namespace elvarin::cli {

namespace {

// JSON lines as printed by animate, fixed and batch; the batch's closing
// {"summary": …} line and blank lines are not records.
std::vector<IconRecord> read_records(const std::string& file) {
    std::string text;
    if (file == "-") {
        // The same cap as a records file: an endless pipe is refused, not stored.
        char chunk[65536];
        // The last read usually comes up short and fails, but its bytes still count, hence the
        // test of gcount(). For 100000 bytes the first read gives 65536, the second fails with
        // 34464 that are still appended, and the third gives 0 and ends the loop.
        while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
            text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
            // Tested after each chunk, so at most one chunk beyond the cap is ever held before the
            // input is refused.
            if (text.size() > MAX_JSON_FILE_BYTES)
                throw std::runtime_error("records on standard input: more than " + std::to_string(MAX_JSON_FILE_BYTES) +
                                         " bytes");
        }
    } else {
        text = read_file_bytes(file, MAX_JSON_FILE_BYTES);
    }
    std::vector<IconRecord> records;
    std::size_t start = 0, line_no = 0;
    // The bound is inclusive so that a last line without a newline is read and the loop still
    // ends. For "a\nb" start goes 0, 2, 4 and stops above the size of 3. Text ending in a newline
    // gives one more, empty line, which is skipped; empty text gives an empty list and no error.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank lines are skipped, so the number in an error message is the line's
        // real place in the input.
        ++line_no;
        // Accepts files with Windows line ends: the carriage return goes before the blank test,
        // which looks only for spaces and tabs.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        try {
            const ojson j = parse_json_lossless(line);
            // Only an object whose single key is "summary" is passed over. One that has other keys
            // beside it is treated as a record and has to convert as one.
            if (j.is_object() && j.size() == 1 && j.contains("summary")) continue;
            records.push_back(record_from_json(j));
        } catch (const std::exception& e) {
            // Covers both bad JSON and JSON that is not a record. The first such line ends the
            // whole read, so a list with one bad line integrates nothing.
            throw std::runtime_error((file == "-" ? std::string("standard input") : file) + " line " +
                                     std::to_string(line_no) + ": " + e.what());
        }
    }
    return records;
}

// Prints the same three keys whether or not the identifier can be read: "machine_id" is then null
// and the exit status is a failure, but the path of the administrator list is still given.
int run_machine_id() {
    const auto id = machine_id();
    ojson out = ojson::object();
    out["machine_id"] = id ? ojson(*id) : ojson(nullptr);
    out["admin"] = is_admin_machine();
    out["admin_list"] = path_to_utf8(admin_machines_path());
    print_json_line(out);
    return id ? EXIT_OK : EXIT_FAILED;
}

// Takes the answer as a parameter, so the caller asks once and uses it again for the form. The
// identifier is looked up only for the message, which names both it and the list it has to be
// added to.
void refuse_unless_admin_machine(bool admin_machine) {
    if (admin_machine) return;
    const auto id = machine_id();
    throw std::runtime_error("admin mode refused: this machine (" + id.value_or("identifier unavailable") +
                             ") is not an administrator machine; its identifier must be listed in " +
                             path_to_utf8(admin_machines_path()));
}

// A run or undo that waits for another process's hold on the library says so once.
LockWaitCallback say_lock_wait(const std::filesystem::path& library) {
    // The path is captured by copy because the callback outlives this call and its reference
    // parameter. An absent holder means the lock is taken but the process is not known: 4211 gives
    // ", held by process 4211", nothing gives ", held by another program".
    return [library](const std::optional<long>& holder) {
        std::cerr << "elvarin-cli integrate: waiting for the library lock of " << path_to_utf8(library)
                  << (holder ? ", held by process " + std::to_string(*holder) : std::string(", held by another program"))
                  << "\n";
    };
}

// --mode user|admin.
IntegrationMode mode_option(const Args& args) {
    const std::string text = args.require("mode");
    const auto mode = parse_integration_mode(text);
    if (!mode) throw UsageError("--mode must be user or admin, not '" + text + "'");
    return *mode;
}

// The root the dialog would open with, saying on stderr what the search
// passed over (a catalogue in a folder other users can write to) and why.
std::string official_root(bool admin_machine) {
    std::vector<std::string> notes;
    // Only the root is kept from this form. Whatever pack or category it holds is dropped, since
    // those come from the command line. The notes are printed on stderr even with --quiet.
    const IntegrationForm form = initial_integration_form(load_settings(), admin_machine, &notes, french_text);
    for (const std::string& note : notes) std::cerr << "elvarin-cli integrate: " << note << "\n";
    return form.root;
}

// A root given on the command line is used as given, with a warning when
// another user could have put it there.
void say_given_root_warning(const std::string& root) {
    // Warns and goes on: the root is neither changed nor refused here.
    if (const auto warning = given_root_warning(root, french_text)) std::cerr << "elvarin-cli integrate: " << *warning << "\n";
}

// --undo: the newest run of the personal library (--mode user) or of the
// official library of --root (or of the root the dialog would open with).
int run_undo(const Args& args) {
    // Options that only mean something for a new integration are refused rather than ignored, so a
    // mistyped command does not undo a run by surprise.
    for (const char* option : {"records", "pack", "category", "on-duplicate"})
        if (args.has(option)) throw UsageError(std::string("--undo takes no --") + option);
    // The mode is optional here, unlike for an integration. --root alone means that official
    // library, --mode admin alone means the root the search finds, --mode user means the personal
    // library; neither option, or user together with --root, is a usage error.
    const std::optional<IntegrationMode> mode = args.get("mode") ? std::optional(mode_option(args)) : std::nullopt;
    const auto root = args.get("root");
    if (!mode && !root) throw UsageError("--undo needs --root DIR (official library) or --mode user");
    if (mode == IntegrationMode::user && root) throw UsageError("--root names an official library: not with --mode user");

    JournalPlace place;
    if (mode == IntegrationMode::user) {
        place = personal_journal_place();
    } else {
        const bool admin_machine = is_admin_machine();
        // Comes before the root is searched for or tested, so an ordinary machine gets the refusal
        // rather than a message about the folder. The personal library needs no such right.
        refuse_unless_admin_machine(admin_machine);
        const std::string dir = root ? *root : official_root(admin_machine);
        if (root) say_given_root_warning(dir);
        // Checked here because an undo builds no integration form, which is where run_integrate
        // has its root examined.
        if (!is_valid_castrelle_root(dir)) throw std::runtime_error(t("integ_err_root"));
        place = official_journal_place(utf8_to_path(dir));
    }
    // A signal lets the undo finish (it is short and whole or nothing); the exit status then says it came.
    stop_cleanly_on_signals();
    // The lock message is passed whatever --quiet says, so a wait on another process is explained
    // even when the step lines are off.
    const UndoResult undone = undo_integration(place, std::nullopt, nullptr, say_lock_wait(place.library));
    if (!quiet_option(args)) {
        using Kind = UndoResult::Kind;
        // The newest entry may be unfinished, in which case this call completes or rolls back that
        // one and goes no further back. The extra line tells the user so, since an earlier
        // integration then still needs its own --undo.
        if (undone.kind == Kind::finished_interrupted_undo)
            std::cerr << "elvarin-cli integrate: the undo of integration " << undone.run_id
                      << " had been interrupted: it is finished now (run --undo again for the one before)\n";
        else if (undone.kind == Kind::rolled_back_interrupted_run)
            std::cerr << "elvarin-cli integrate: integration " << undone.run_id
                      << " had been interrupted before its end: it is rolled back now\n";
        std::cerr << "elvarin-cli integrate: integration " << undone.run_id << " of " << undone.time << " undone: "
                  << undone.restored << " file(s) restored, " << undone.removed << " removed\n";
        for (const auto& b : undone.backups_left)
            std::cerr << "elvarin-cli integrate: " << b
                      << " keeps the restored index's bytes: its earlier content left the journal\n";
    }
    ojson out = ojson::object();
    out["undone"] = undone.run_id;
    out["time"] = undone.time;
    out["restored"] = undone.restored;
    out["removed"] = undone.removed;
    // The key is present only when something unfinished was dealt with, so a script can take its
    // absence to mean a plain undo.
    if (undone.kind != UndoResult::Kind::undone)
        out["interrupted_before"] =
            undone.kind == UndoResult::Kind::finished_interrupted_undo ? "undo finished" : "run rolled back";
    print_json_line(out);
    // The undo has run to its end and its result is printed by now; the status only passes on that
    // a signal came meanwhile.
    if (interrupt_requested()) return interrupted_status();
    return EXIT_OK;
}

// Three commands share this entry. --machine-id and then --undo branch off before --records and
// --mode are required, so neither needs them. What follows is the integration itself: options,
// rights, records, form, then the dry run or the real one.
int run_integrate(const std::vector<std::string>& argv) {
    const Args args(argv, command_options("integrate"));
    if (!args.positional().empty()) throw UsageError("unexpected argument: " + args.positional().front());
    if (args.flag("machine-id")) return run_machine_id();
    if (args.flag("undo")) return run_undo(args);

    const std::string records_file = args.require("records");
    const IntegrationMode mode = mode_option(args);
    // Left empty when the option is absent, which is kept apart from an explicit "skip": no
    // conflict callback is then made at all.
    std::optional<OverwritePolicy> duplicate;
    if (auto text = args.get("on-duplicate")) {
        duplicate = parse_policy(*text);
        if (!duplicate) throw UsageError("--on-duplicate must be overwrite, skip or cancel, not '" + *text + "'");
    }

    const bool admin_machine = is_admin_machine();
    // Tested before the records are read, so a refused machine neither waits on standard input nor
    // parses a long file first.
    if (mode == IntegrationMode::admin) refuse_unless_admin_machine(admin_machine);

    const std::vector<IconRecord> records = read_records(records_file);

    // Without --root, the root the dialog would open with; pack and category come from the command line only.
    IntegrationForm form;
    form.mode = mode;
    form.pack_name = args.get("pack").value_or("");
    form.category = args.get("category").value_or("");
    // A given root is stored in either mode, but the warning and the search concern the official
    // library alone; in user mode without --root the field stays empty.
    if (auto root = args.get("root")) {
        form.root = *root;
        if (mode == IntegrationMode::admin) say_given_root_warning(form.root);
    } else if (mode == IntegrationMode::admin) {
        form.root = official_root(admin_machine);
    }
    // Only the languages given get an entry, so an empty map means that no concept name was asked
    // for, which the warning below relies on.
    for (const char* lang : {"fr", "en", "es", "it", "de"})
        if (auto v = args.get(std::string("concept-") + lang)) form.concept_fields[lang] = *v;

    const IntegrationCheck check = check_integration_form(form, admin_machine);
    if (!check.plan) throw std::runtime_error(t(check.error_key));
    // Concept names in user mode are only worth a warning: the integration goes on without them.
    if (check.plan->mode == IntegrationMode::user && !form.concept_fields.empty())
        std::cerr << "elvarin-cli integrate: concept names are only used by the official library (--mode admin)\n";

    ConflictCallback on_conflict;
    // Gives the one policy for every icon already present, whatever its name. The policy is
    // copied, so the callback does not depend on the optional it came from.
    if (duplicate) on_conflict = [policy = *duplicate](const std::string&) { return policy; };
    // Branches off after the form check and uses the same records, plan and callback as the real
    // run, so a form that would be refused is refused here as well. Signal handling is not set up
    // yet because nothing is written.
    if (args.flag("dry-run")) {
        report_integration_plan(plan_integration_run(records, *check.plan, on_conflict));
        return EXIT_OK;
    }
    LogCallback log;
    if (!quiet_option(args)) log = [](const std::string& line) { std::cerr << line << '\n'; };

    stop_cleanly_on_signals("the icon being written");
    // The writer's own log line says it too; without the log (--quiet) the wait is still told.
    const IntegrationResult result = run_integration(
        records, *check.plan, on_conflict, log,
        log ? LockWaitCallback() : say_lock_wait(journal_place_for(*check.plan).library));
    for (const auto& w : result.warnings) std::cerr << "elvarin-cli integrate: warning: " << w << '\n';

    ojson out = ojson::object();
    out["integrated"] = result.integrated;
    out["skipped"] = result.skipped;
    out["errors"] = result.errors;
    // The signal is tested first, so a run both interrupted and cancelled reports only
    // "interrupted". Either way the records left over are listed; after a complete run the key is
    // absent.
    if (interrupt_requested()) {
        out["interrupted"] = true;
        out["not_processed"] = result.not_processed;
    } else if (result.cancelled) {
        out["cancelled"] = true;
        out["not_processed"] = result.not_processed;
    }
    print_json_line(out);
    if (interrupt_requested()) return interrupted_status();
    // Skipped icons are no failure: 12 integrated and 3 skipped without an error give EXIT_OK. One
    // error, or a cancelled run even without errors, gives EXIT_FAILED.
    return result.errors.empty() && !result.cancelled ? EXIT_OK : EXIT_FAILED;
}

// Registers run_integrate alone: --undo and --machine-id are options of this one command, not
// commands of their own, which is why the help shows three usage lines.
const CommandRegistrar registrar{{
    "integrate",
    "integrate generated icons into a Castrelle library",
    "Usage: elvarin-cli integrate --records FILE --mode user|admin [options]\n"
    "       elvarin-cli integrate --undo --root DIR | --mode user|admin [--quiet]\n"
    "       elvarin-cli integrate --machine-id\n"
    "\n"
    "Copies the icons named by FILE (the JSON lines printed by animate, fixed\n"
    "or batch) into the personal library (user) or the official library of a\n"
    "Castrelle installation (admin, administrator machines only), adds their\n"
    "index entries and, in admin mode with --concept-fr, their translated\n"
    "names. Prints {\"integrated\": N, \"skipped\": [...], \"errors\": [...]}\n"
    "(with \"cancelled\": true and \"not_processed\": [record paths] after\n"
    "--on-duplicate cancel met an icon already present); the writer's steps go\n"
    "to stderr. Runs on one library, from any process, follow each other.\n"
    "\n"
    "  --records FILE      JSON lines, one icon record each (- reads them from\n"
    "                      standard input: elvarin-cli batch … | elvarin-cli\n"
    "                      integrate --records - …)\n"
    "  --mode user|admin   personal or official library\n"
    "  --root DIR          Castrelle installation (admin; default: the saved\n"
    "                      root, or one found on the mounted volumes)\n"
    "  --pack NAME         pack of official entries (default \"Mes icônes\")\n"
    "  --category SLUG     category of the ids (admin: required; user: \"custom\"\n"
    "                      when empty)\n"
    "  --on-duplicate overwrite|skip|cancel\n"
    "                      what to do with icons already present (default skip)\n"
    "  --concept-fr TEXT   French concept name (admin); also --concept-en,\n"
    "                      --concept-es, --concept-it, --concept-de (default:\n"
    "                      the French text)\n"
    "  -q, --quiet         no step lines on stderr\n"
    "  -v, --verbose       the step lines (the default; refused with --quiet)\n"
    "  --dry-run           print what each record would do (add, replace,\n"
    "                      replace_left_over, skip, fail) and a summary; write nothing\n"
    "  --machine-id        print this machine's identifier and whether it is an\n"
    "                      administrator machine\n"
    "\n"
    "  --undo              take back the newest integration of the library: its\n"
    "                      indexes, names file and backups get their earlier\n"
    "                      bytes, the icons it added go, those it replaced come\n"
    "                      back. Refused when a later integration changed the\n"
    "                      library (undo that one first) or a file changed since.\n"
    "                      Prints {\"undone\": ID, \"time\": T, \"restored\": N,\n"
    "                      \"removed\": N}.\n"
    "\n"
    "Exit 1 when the run fails, any icon failed, the run was cancelled or the undo\n"
    "is refused. Ctrl-C or SIGTERM stops after the icon being copied; the indexes\n"
    "are written for what was copied, the result adds \"interrupted\": true and\n"
    "\"not_processed\" (record paths), and the exit code is 130 (143 for SIGTERM).",
    run_integrate,
}};

}  // namespace

}  // namespace elvarin::cli
