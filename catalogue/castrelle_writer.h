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

// `mode` admin writes the official library under castrelle_root/icons, user
// the personal library (user_icons_root()). Throws std::runtime_error only for
// failures of the whole run (missing root, unreadable or malformed
// index, folder that cannot be created, index that cannot be written); a
// failing record is listed in the result and the run goes on. A record's
// file must be a PNG (an APNG when animated) that decodes.
// The whole run holds the library's lock (platform/file_lock.h), so runs of
// this and other processes on one library follow each other.
IntegrationResult integrate_records(const std::vector<IconRecord>& records, IntegrationMode mode,
                                                std::string_view pack_name_fr, std::string_view category,
                                                const std::optional<std::filesystem::path>& castrelle_root = std::nullopt,
                                                const ConflictCallback& on_conflict = nullptr,
                                                const LogCallback& log = nullptr,
                                                const std::optional<ConceptNames>& concept_i18n = std::nullopt);

}  // namespace elvarin
