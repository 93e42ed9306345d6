#include "catalogue/castrelle_writer.h"

#include <set>
#include <stdexcept>

#include "catalogue/catalogue_entry.h"
#include "catalogue/icon_file_check.h"
#include "catalogue/icon_id.h"
#include "catalogue/library_index.h"
#include "platform/json_format.h"
#include "platform/file_lock.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

enum class ConflictAnswer { overwrite, skip, cancel };

ConflictAnswer answer_from_text(const std::string& answer) {
    if (answer == "overwrite") return ConflictAnswer::overwrite;
    if (answer == "cancel") return ConflictAnswer::cancel;
    return ConflictAnswer::skip;
}

std::string record_label(const IconRecord& r) { return r.path.empty() ? std::string("?") : r.path; }

bool exists_on_disk(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// What the names file needs from the run's records, failing ones included.
struct NamesSummary {
    std::set<std::string> colors;
    std::string effect;
    bool circled = false;
    void note(const IconRecord& rec) {
        if (rec.color_fr && !rec.color_fr->empty()) colors.insert(*rec.color_fr);
        if (!rec.effect_slug.empty()) effect = rec.effect_slug;
        if (rec.frame_variant == "encercle") circled = true;
    }
};

// Where one record goes in the library.
struct Placement {
    std::string icon_id;
    std::optional<std::string> color_en;
    std::string file_name;
    fs::path icon_file;
    std::optional<fs::path> still_source;  // animated: its static preview, when there is one to copy
    fs::path still_file;                    // and where it goes (the fixed folder, under the icon's id)
};

struct RunText {
    std::string_view mode, pack_name_fr, category;
    std::optional<std::string> concept_fr;
};

// Integrates records one by one into loaded indexes; the caller writes them.
class RecordIntegrator {
public:
    RecordIntegrator(const LibraryLayout& library, LibraryIndexes& indexes, RunText text,
                     const ConflictCallback& on_conflict, const std::function<void(const std::string&)>& say,
                     IntegrationResult& result)
        : library_(library), indexes_(indexes), text_(std::move(text)), on_conflict_(on_conflict), say_(say),
          result_(result) {}

    // False once the user cancelled: the caller stops there.
    bool integrate(const IconRecord& rec) {
        try {
            return integrate_or_throw(rec);
        } catch (const std::exception& e) {
            result_.errors.push_back(record_label(rec) + " : " + e.what());
            say_(std::string("  ✗ Erreur : ") + e.what());
            return true;
        }
    }

private:
    bool integrate_or_throw(const IconRecord& rec) {
        if (rec.path.empty()) throw std::runtime_error("chemin du fichier manquant");
        if (rec.concept_name.empty()) throw std::runtime_error("concept manquant");
        const Placement place = placement(rec);
        EntryList& list = indexes_.list_for(rec.animated);

        if (auto clash = conflict(place, list)) {
            switch (decide(*clash)) {
                case ConflictAnswer::cancel:
                    say_("Intégration annulée par l'utilisateur (doublon).");
                    return false;
                case ConflictAnswer::skip:
                    result_.skipped.push_back(place.file_name);
                    say_("  ⊘ Ignoré (déjà présent) : " + place.file_name);
                    return true;
                case ConflictAnswer::overwrite:
                    break;
            }
        }
        copy_files(rec, place);
        const std::string name = catalogue_name(rec, text_.concept_fr);
        ojson entry = make_catalogue_entry(rec, text_.mode, place.icon_id, place.file_name, name, text_.pack_name_fr,
                                       text_.category, place.color_en);
        if (policy_ == ConflictAnswer::overwrite) list.remove_id(place.icon_id);
        list.append(std::move(entry));
        ++result_.integrated;
        say_("  ✓ Intégré : " + place.file_name);
        return true;
    }

    Placement placement(const IconRecord& rec) const {
        Placement p;
        std::tie(p.icon_id, p.color_en) =
            compute_icon_id(text_.category, rec.concept_name, rec.color_fr, rec.effect_slug,
                             rec.frame_variant.empty() ? std::nullopt : std::optional<std::string>(rec.frame_variant),
                             rec.animated);
        check_icon_id_parts(text_.category, rec.concept_name, p.color_en, rec.effect_slug);
        p.file_name = icon_file_name(p.icon_id, rec.animated);
        p.icon_file = (rec.animated ? library_.anim_dir : library_.fixed_dir) / p.file_name;
        if (rec.animated && rec.static_preview_path && !rec.static_preview_path->empty() &&
            exists_on_disk(utf8_to_path(*rec.static_preview_path))) {
            p.still_source = utf8_to_path(*rec.static_preview_path);
            p.still_file = library_.fixed_dir / icon_file_name(p.icon_id, false);
        }
        return p;
    }

    // The file name to ask about, or nothing when the record replaces nothing.
    // Ids integrated earlier in this run count as existing: one file, one entry.
    // A file already there under the name is somebody else's icon (a fixed
    // icon whose concept ends in "_anim" has the name of an animated icon's
    // still picture) or one the index lost: never replaced without asking.
    static std::optional<std::string> conflict(const Placement& place, const EntryList& list) {
        if (list.known(place.icon_id) || exists_on_disk(place.icon_file)) return place.file_name;
        if (place.still_source && exists_on_disk(place.still_file)) return place.still_file.filename().string();
        return std::nullopt;
    }

    ConflictAnswer decide(const std::string& file_name) {
        if (!policy_ && on_conflict_) policy_ = answer_from_text(on_conflict_(file_name));
        return policy_.value_or(ConflictAnswer::skip);
    }

    void copy_files(const IconRecord& rec, const Placement& place) {
        const fs::path src = utf8_to_path(rec.path);
        if (!exists_on_disk(src)) throw std::runtime_error("Fichier introuvable : " + rec.path);
        copy_file_with_mtime(src, place.icon_file, MAX_PICTURE_FILE_BYTES, [&](std::string_view bytes) {
            try {
                check_icon_file(bytes, rec.animated);
            } catch (const std::exception& e) {
                throw std::runtime_error("Fichier refusé : " + rec.path + " : " + e.what());
            }
        });
        if (!place.still_source) return;
        try {
            copy_file_with_mtime(*place.still_source, place.still_file, MAX_PICTURE_FILE_BYTES,
                                 [](std::string_view bytes) { check_icon_file(bytes, false); });
        } catch (const std::exception& e) {
            result_.warnings.push_back(place.icon_id + " : " + e.what());
            say_("  ⚠ Copie frame statique échouée pour " + place.icon_id + " : " + e.what());
        }
    }

    const LibraryLayout& library_;
    LibraryIndexes& indexes_;
    RunText text_;
    const ConflictCallback& on_conflict_;
    const std::function<void(const std::string&)>& say_;
    IntegrationResult& result_;
    std::optional<ConflictAnswer> policy_;
};

LibraryLayout library_for(bool official, const std::optional<fs::path>& castrelle_root) {
    if (!official) return personal_library();
    std::error_code ec;
    if (!castrelle_root || castrelle_root->empty() || !fs::is_directory(*castrelle_root, ec))
        throw std::runtime_error("Dossier racine Castrelle invalide");
    return official_library(*castrelle_root);
}

}  // namespace

IntegrationResult integrate_records(const std::vector<IconRecord>& records, std::string_view mode,
                                                std::string_view pack_name_fr, std::string_view category,
                                                const std::optional<fs::path>& castrelle_root,
                                                const ConflictCallback& on_conflict, const LogCallback& log,
                                                const std::optional<ConceptNames>& concept_i18n) {
    const std::function<void(const std::string&)> say = [&](const std::string& line) {
        if (!log) return;
        try {
            log(line);
        } catch (...) {
            // A log that fails must not change what is written.
        }
    };

    if (mode != "admin" && mode != "user") throw std::runtime_error("mode doit être 'admin' ou 'user'");
    const LibraryLayout library = library_for(mode == "admin", castrelle_root);
    make_library_folders(library);
    const FileLock lock(library_lock_file(library.folder));
    LibraryIndexes indexes = load_library_indexes(library);

    RunText text{mode, pack_name_fr, category, std::nullopt};
    if (concept_i18n)
        if (auto it = concept_i18n->find("fr"); it != concept_i18n->end()) text.concept_fr = it->second;

    IntegrationResult result;
    NamesSummary names;
    RecordIntegrator integrator(library, indexes, std::move(text), on_conflict, say, result);
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (interrupt_requested()) {
            for (std::size_t k = i; k < records.size(); ++k) result.not_processed.push_back(records[k].path);
            say("Intégration interrompue : " + std::to_string(result.not_processed.size()) + " icône(s) non traitée(s).");
            break;
        }
        names.note(records[i]);
        if (integrator.integrate(records[i])) continue;
        result.cancelled = true;
        for (std::size_t k = i; k < records.size(); ++k) result.not_processed.push_back(records[k].path);
        break;
    }

    write_library_indexes(library, indexes);

    if (library.official && concept_i18n && result.integrated > 0) {
        try {
            const int n = write_icon_names_file(*castrelle_root, *concept_i18n, names.colors, names.effect,
                                                 names.circled ? "encercle" : "");
            say("  ✓ " + std::to_string(n) + " entrée(s) i18n ajoutée(s) dans icon-names-i18n.js");
        } catch (const std::exception& e) {
            result.errors.push_back(std::string("i18n : ") + e.what());
            say(std::string("  ✗ Erreur écriture i18n : ") + e.what());
        }
    }
    return result;
}

}  // namespace elvarin
