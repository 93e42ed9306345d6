#pragma once
// The catalogue writer: copies generated icons into a Castrelle library and
// adds their entries to its index files (and, for the official library, their
// translated names to the names file).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/integration_mode.h"
#include "catalogue/library_lock.h"
#include "engine/overwrite_policy.h"
#include "engine/icon_record.h"
#include "catalogue/names_file.h"

namespace elvarin {

struct IntegrationResult {
    int integrated = 0;
    std::vector<std::string> skipped;   // file names skipped as already present
    std::vector<std::string> errors;    // "<record path> : <text>", and "i18n : <text>"
    // Not errors: the icon is integrated, only its still picture is missing.
    std::vector<std::string> warnings;  // static previews that could not be copied
    // The records not processed, by path: after a stop was asked
    // (platform/interrupt.h), or from the record where the duplicate question
    // was answered "cancel" (then `cancelled`). What came before is integrated
    // and the indexes are written for it.
    bool cancelled = false;
    std::vector<std::string> not_processed;
    // The run's journal (integration_journal.h), for undo_integration; empty
    // when the run changed no file.
    std::string run_id;
};

// Asked at most once per run with the file name of the first icon that
// already exists (its id is in the index, or one of the files it would write
// is there already, such as another icon's file under the same name);
// answers how this and every later conflict of the run is treated.
using ConflictCallback = std::function<OverwritePolicy(const std::string& file_name)>;
using LogCallback = std::function<void(const std::string& line)>;

// What a run does with one record.
enum class PlannedAction {
    add,                // a new icon
    replace,            // an icon already in the index, replaced (answer "overwrite")
    replace_left_over,  // a library file no entry names, left by an unfinished run: replaced and indexed
    skip,               // already present, left as it is
    fail,               // the record cannot be integrated (no path, no concept, a name refused)
};
// "add", "replace", "replace_left_over", "skip", "fail".
std::string_view planned_action_name(PlannedAction action);

struct PlannedRecord {
    std::string path;       // the record's path ("?" when it has none)
    std::string file_name;  // the icon's file name in the library (empty when it failed before)
    PlannedAction action = PlannedAction::add;
    std::string error;      // fail: why
};
struct IntegrationPreview {
    std::vector<PlannedRecord> records;      // the records looked at, in order
    bool cancelled = false;                  // the duplicate question was answered "cancel"
    std::vector<std::string> not_processed;  // from that record on, by path
};

// What integrate_records would do with the same arguments, changing nothing
// (the library's lock is held while the indexes are read). Whether each
// icon file decodes is found out only by the run itself. Throws as
// integrate_records does for failures of the whole run.
IntegrationPreview plan_integration(const std::vector<IconRecord>& records, IntegrationMode mode,
                                    std::string_view category,
                                    const std::optional<std::filesystem::path>& castrelle_root = std::nullopt,
                                    const ConflictCallback& on_conflict = nullptr);

// `mode` admin writes the official library under castrelle_root/icons, user
// the personal library (user_icons_root()). Throws std::runtime_error only for
// failures of the whole run (missing root, unreadable or malformed index,
// folder that cannot be created, a journal or an index that cannot be
// written, an index or names file linked outside the library): the run then
// changes nothing, or takes back what it changed. A failing record is listed
// in the result and the run goes on. A record's file must be a PNG (an APNG
// when animated) that decodes.
// The whole run holds the library's lock (platform/file_lock.h), so runs of
// this and other processes on one library follow each other; while another
// process holds it, `log` is told once. Before anything else the run rolls
// back a run that died and finishes an undo that died (and logs which).
IntegrationResult integrate_records(const std::vector<IconRecord>& records, IntegrationMode mode,
                                                std::string_view pack_name_fr, std::string_view category,
                                                const std::optional<std::filesystem::path>& castrelle_root = std::nullopt,
                                                const ConflictCallback& on_conflict = nullptr,
                                                const LogCallback& log = nullptr,
                                                const std::optional<ConceptNames>& concept_i18n = std::nullopt,
                                                const LockWaitCallback& on_lock_wait = nullptr);

}  // namespace elvarin
