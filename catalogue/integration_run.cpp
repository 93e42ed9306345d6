/*
 * Turns the fields of an integration form into a checked plan, then hands that plan to the
 * catalogue writer for a real or a dry run. Saved settings fill the form, the check trims it into
 * a plan or gives an error key, and the plan alone then decides mode, category, root and journal
 * place. After a run the plan's values go back into the settings, from which the next form is
 * filled.
 */
#include "catalogue/integration_run.h"

#include "platform/debug_log.h"
#include "catalogue/castrelle_root.h"
#include "catalogue/catalogue_entry.h"
#include "catalogue/catalogue_text.h"
#include "catalogue/icon_id.h"
#include "i18n/lang.h"
#include "platform/path_text.h"

namespace elvarin {

std::string IntegrationPlan::id_category() const { return category.empty() ? std::string("custom") : category; }

IntegrationCheck check_integration_form(const IntegrationForm& form, bool admin_machine) {
    IntegrationPlan plan;
    // The machine overrules the form: an admin request on another machine becomes a user run, so
    // the root and category checks below are skipped.
    plan.mode = admin_machine ? form.mode : IntegrationMode::user;
    plan.pack_name = trim_text(form.pack_name);
    if (plan.pack_name.empty()) plan.pack_name = DEFAULT_PACK_NAME;
    plan.category = trim_text(form.category);
    plan.root = trim_text(form.root);

    // The root is tested before the category, so a form failing both reports only the root. A user
    // plan may keep an empty category, and its concept fields are ignored.
    if (plan.mode == IntegrationMode::admin) {
        if (!is_valid_castrelle_root(plan.root)) return {std::nullopt, "integ_err_root"};
        if (plan.category.empty()) return {std::nullopt, "integ_err_category"};
        auto field = [&](std::string_view lang) {
            auto it = form.concept_fields.find(std::string(lang));
            return it == form.concept_fields.end() ? std::string() : trim_text(it->second);
        };
        // French decides whether there are names at all: with fr empty, a filled en is dropped.
        // With fr "Maison", en "House" and es empty, es becomes "Maison" and en stays "House".
        const std::string fr = field("fr");
        if (!fr.empty()) {
            ConceptNames names;
            for (auto lang : SUPPORTED_LANGS) {
                std::string v = field(lang);
                names[std::string(lang)] = v.empty() ? fr : v;
            }
            plan.concept_i18n = std::move(names);
        }
    }
    return {std::move(plan), {}};
}

namespace {
// A missing key, a value that is not a string, or settings that are not an object all read as
// empty text.
std::string saved_text(const ojson& settings, const char* key) {
    if (!settings.is_object()) return {};
    auto it = settings.find(key);
    return (it != settings.end() && it->is_string()) ? it->get<std::string>() : std::string();
}
}  // namespace

IntegrationForm initial_integration_form(const ojson& settings, bool admin_machine, std::vector<std::string>* root_notes,
                                         MessageLookup say) {
    IntegrationForm form;
    const std::string saved_root = saved_text(settings, "castrelle_root");
    if (admin_machine) {
        form.mode = parse_integration_mode(saved_text(settings, "last_mode")).value_or(IntegrationMode::admin);
        const RootSearch search = search_castrelle_root(saved_root);
        form.root = search.root.empty() ? saved_root : search.root;
        if (root_notes) *root_notes = search.notes(say);
    } else {
        form.mode = IntegrationMode::user;
        form.root = saved_root;
    }
    form.pack_name = saved_text(settings, "last_pack_name");
    form.category = saved_text(settings, "last_category");
    return form;
}

std::vector<std::string> integration_preview_names(const std::vector<IconRecord>& records, std::string_view category_field) {
    // Same fallback as id_category(), applied to the raw field; the two must agree or the preview
    // shows other names than the run's ids.
    std::string category = trim_text(category_field);
    if (category.empty()) category = "custom";
    std::vector<std::string> lines;
    lines.reserve(records.size());
    for (const auto& r : records) {
        const auto id = compute_icon_id(category, r.concept_name, r.color_fr, r.effect_slug,
                                         r.frame_variant.empty() ? std::nullopt : std::optional<std::string>(r.frame_variant),
                                         r.animated)
                            .first;
        // One line per record, repeats included, so a line's position is its record's position.
        lines.push_back(icon_file_name(id, r.animated));
    }
    return lines;
}

IntegrationPreview plan_integration_run(const std::vector<IconRecord>& records, const IntegrationPlan& plan,
                                        const ConflictCallback& on_conflict) {
    const bool official = plan.mode == IntegrationMode::admin;
    // Mode, id category and root must match what run_integration passes, or the dry run would
    // describe a different run.
    return plan_integration(records, plan.mode, plan.id_category(),
                            official ? std::optional<std::filesystem::path>(plan.root) : std::nullopt, on_conflict);
}

IntegrationResult run_integration(const std::vector<IconRecord>& records, const IntegrationPlan& plan,
                                   const ConflictCallback& on_conflict, const LogCallback& log,
                                   const LockWaitCallback& on_lock_wait) {
    const bool official = plan.mode == IntegrationMode::admin;
    // Wraps the caller's callback so the debug log gets each line even when `log` is null.
    LogCallback both = [&log](const std::string& line) {
        dbg(line, "INTEGRATION");
        if (log) log(line);
    };
    return integrate_records(records, plan.mode, plan.pack_name, plan.id_category(),
                                         official ? std::optional<std::filesystem::path>(plan.root) : std::nullopt,
                                         on_conflict, both, plan.concept_i18n, on_lock_wait);
}

JournalPlace journal_place_for(const IntegrationPlan& plan) {
    return plan.mode == IntegrationMode::admin ? official_journal_place(utf8_to_path(plan.root)) : personal_journal_place();
}

void remember_integration_run(ojson& settings, const IntegrationPlan& plan) {
    if (!settings.is_object()) settings = ojson::object();
    settings["last_mode"] = std::string(mode_name(plan.mode));
    settings["castrelle_root"] = plan.root;
    settings["last_pack_name"] = plan.pack_name;
    // Saves the category as typed after trimming, not "custom", so an empty field opens empty
    // again.
    settings["last_category"] = plan.category;
}

}  // namespace elvarin
