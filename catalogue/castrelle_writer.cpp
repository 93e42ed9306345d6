/*
 * Runs one integration from start to end: it picks the library, takes its lock, loads its indexes
 * and hands the records in order to one RecordIntegrator. That integrator works on the indexes and
 * the result that the run goes on to use. When the loop ends, by finishing or by stopping early,
 * the indexes are written first, then the translated names for an official run, then the journal.
 * Each file is announced to the journal before it is rewritten, so that order has to stay.
 */
#include "catalogue/castrelle_writer.h"

#include <set>
#include <stdexcept>

#include "catalogue/integration_journal.h"
#include "catalogue/library_index.h"
#include "catalogue/record_integration.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/interrupt.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// What the names file needs from the run's records, failing ones included.
struct NamesSummary {
    // A set, so ten records in "noir" leave one colour.
    std::set<std::string> colors;
    // One slug for the whole run: the last record with an effect wins, and records without one
    // leave it alone.
    std::string effect;
    bool circled = false;
    void note(const IconRecord& rec) {
        if (rec.color_fr && !rec.color_fr->empty()) colors.insert(*rec.color_fr);
        if (!rec.effect_slug.empty()) effect = rec.effect_slug;
        if (rec.frame_variant == "encercle") circled = true;
    }
};

// The root matters only for the official library. With the error_code form, is_directory answers
// false on a file system error instead of throwing, so an absent, empty or unreadable root ends in
// the same message.
LibraryLayout library_for(bool official, const std::optional<fs::path>& castrelle_root) {
    if (!official) return personal_library();
    std::error_code ec;
    if (!castrelle_root || castrelle_root->empty() || !fs::is_directory(*castrelle_root, ec))
        throw std::runtime_error("Dossier racine Castrelle invalide");
    return official_library(*castrelle_root);
}

}  // namespace

IntegrationResult integrate_records(const std::vector<IconRecord>& records, IntegrationMode mode,
                                    std::string_view pack_name_fr, std::string_view category,
                                    const std::optional<fs::path>& castrelle_root, const ConflictCallback& on_conflict,
                                    const LogCallback& log, const std::optional<ConceptNames>& concept_i18n) {
    const std::function<void(const std::string&)> say = [&](const std::string& line) {
        if (!log) return;
        try {
            log(line);
        } catch (...) {
            // A log that fails must not change what is written.
        }
    };

    const LibraryLayout library = library_for(mode == IntegrationMode::admin, castrelle_root);
    make_library_folders(library);
    // Held until the function returns. It is taken before the indexes are loaded, so no other run
    // can change them between this read and the write below.
    const FileLock lock(library_lock_file(library.folder));
    LibraryIndexes indexes = load_library_indexes(library);

    // library_for has already thrown for an official run without a root, so castrelle_root holds a
    // value here.
    IntegrationJournal journal(library.official ? official_journal_place(*castrelle_root) : personal_journal_place(),
                               std::string(mode_name(mode)));
    EntryTexts text{mode, pack_name_fr, category, std::nullopt};
    if (concept_i18n)
        if (auto it = concept_i18n->find("fr"); it != concept_i18n->end()) text.concept_fr = it->second;

    IntegrationResult result;
    NamesSummary names;
    RecordIntegrator integrator(library, indexes, std::move(text), on_conflict, say, result, &journal);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (interrupt_requested()) {
            // Starts at i, the record not yet begun: with 5 records and a stop at i = 2, records
            // 2, 3 and 4 are listed.
            for (std::size_t k = i; k < records.size(); ++k) result.not_processed.push_back(records[k].path);
            say("Intégration interrompue : " + std::to_string(result.not_processed.size()) + " icône(s) non traitée(s).");
            break;
        }
        names.note(records[i]);
        // False means stop the run, and this record counts as not processed too. A record that
        // merely fails must return true for the loop to go on.
        if (integrator.integrate(records[i])) continue;
        result.cancelled = true;
        for (std::size_t k = i; k < records.size(); ++k) result.not_processed.push_back(records[k].path);
        break;
    }

    for (const fs::path& index : library.official ? std::vector<fs::path>{library.fixed_index, library.anim_index}
                                                  : std::vector<fs::path>{library.user_index})
        journal.before_rewrite(index, JournalRole::index);
    write_library_indexes(library, indexes);

    // The indexes are already written here, so a failure becomes an entry in errors instead of
    // ending the run.
    if (library.official && concept_i18n && result.integrated > 0) {
        try {
            journal.before_rewrite(names_file_path(*castrelle_root), JournalRole::names_file);
            const int n = write_icon_names_file(*castrelle_root, *concept_i18n, names.colors, names.effect,
                                                 names.circled ? "encercle" : "");
            say("  ✓ " + std::to_string(n) + " entrée(s) i18n ajoutée(s) dans icon-names-i18n.js");
        } catch (const std::exception& e) {
            result.errors.push_back(std::string("i18n : ") + e.what());
            say(std::string("  ✗ Erreur écriture i18n : ") + e.what());
        }
    }
    try {
        // run_id stays empty when commit returns false or throws, and the dialog then offers no
        // undo.
        if (journal.commit()) result.run_id = journal.run_id();
    } catch (const std::exception& e) {
        // The icons are in; only taking them back later is lost.
        result.warnings.push_back(std::string("journal : ") + e.what());
        say(std::string("  ⚠ Journal d'annulation non écrit : ") + e.what());
    }
    return result;
}

}  // namespace elvarin
