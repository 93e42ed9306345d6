#pragma once
// What the integration dialog and `elvarin-cli integrate` share: turning the
// fields a user filled in into a checked run of the catalogue writer, the id
// preview, and the settings remembered after a run.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_journal.h"
#include "catalogue/integration_mode.h"
#include "engine/icon_record.h"
#include "i18n/messages.h"
#include "platform/json_format.h"

namespace elvarin {

// Default pack name of official entries when the field is left empty.
inline constexpr std::string_view DEFAULT_PACK_NAME = "Mes icônes";

// The fields as the user left them (nothing trimmed yet).
struct IntegrationForm {
    IntegrationMode mode = IntegrationMode::admin;
    std::string root;                                   // catalogue root text
    std::string pack_name;
    std::string category;
    std::map<std::string, std::string> concept_fields;  // fr, en, es, it, de as typed
};

// A run ready for the writer.
struct IntegrationPlan {
    IntegrationMode mode = IntegrationMode::user;  // user whenever this is not an administrator machine
    std::string root;       // trimmed root text (saved as castrelle_root, used in admin mode)
    std::string pack_name;  // trimmed, or DEFAULT_PACK_NAME
    std::string category;   // trimmed, possibly empty (saved as last_category)
    std::optional<ConceptNames> concept_i18n;  // admin mode with a French name only
    // The category of every id: the category, or "custom" when empty.
    std::string id_category() const;
};

struct IntegrationCheck {
    std::optional<IntegrationPlan> plan;  // set when the run may start
    std::string error_key;                // otherwise "integ_err_root" or "integ_err_category"
};

IntegrationCheck check_integration_form(const IntegrationForm& form, bool admin_machine);

// The fields as the dialog opens with the saved settings: on an administrator
// machine the saved mode (default admin) and the root found by
// resolve_castrelle_root (the saved root itself when that finds nothing);
// elsewhere user and the saved root. No concept names. `root_notes`, when
// given, receives what the search passed over and why, or why the saved root
// is not trusted (RootSearch::notes, said by `say`), for stderr and the dialog.
IntegrationForm initial_integration_form(const ojson& settings, bool admin_machine,
                                         std::vector<std::string>* root_notes = nullptr, MessageLookup say = t);

// The file name each record will get, in order (the dialog's preview).
std::vector<std::string> integration_preview_names(const std::vector<IconRecord>& records, std::string_view category_field);

// Runs the writer for a checked plan. Every log line goes to the debug log
// (level INTEGRATION) and then to `log` when given. Throws as the writer does.
// What run_integration would do with the same plan, changing nothing (see
// plan_integration): for a dry run.
IntegrationPreview plan_integration_run(const std::vector<IconRecord>& records, const IntegrationPlan& plan,
                                        const ConflictCallback& on_conflict);

IntegrationResult run_integration(const std::vector<IconRecord>& records, const IntegrationPlan& plan,
                                   const ConflictCallback& on_conflict = nullptr, const LogCallback& log = nullptr,
                                   const LockWaitCallback& on_lock_wait = nullptr);

// Sets last_mode, castrelle_root, last_pack_name and last_category in `settings`
// (the object read when the dialog opened); saving it is the caller's move.
void remember_integration_run(ojson& settings, const IntegrationPlan& plan);

// Where the plan's library keeps its journal (for undo_integration).
JournalPlace journal_place_for(const IntegrationPlan& plan);

}  // namespace elvarin
