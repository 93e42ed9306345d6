#include "catalogue/castrelle_writer.h"

#include <set>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/castrelle_root.h"
#include "catalogue/catalogue_entry.h"
#include "catalogue/icon_id.h"
#include "platform/json_format.h"
#include "platform/files.h"
#include "platform/interrupt.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// One index list as loaded, plus what the run appends. Replaced entries are
// only marked dead, so an overwrite costs the number of entries of that id,
// not the length of the list.
class EntryList {
public:
    void load(ojson array) {
        entries_.reserve(array.size());
        for (auto& e : array) add(std::move(e));
    }
    bool known(const std::string& id) const { return known_.count(id) > 0; }
    void remove_id(const std::string& id) {
        auto it = positions_.find(id);
        if (it == positions_.end()) return;
        for (std::size_t pos : it->second) alive_[pos] = false;
        it->second.clear();
    }
    void append(ojson entry) { add(std::move(entry)); }
    ojson take_array() {
        ojson out = ojson::array();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (alive_[i]) out.push_back(std::move(entries_[i]));
        return out;
    }

private:
    void add(ojson e) {
        auto id = e.find("id");
        if (id != e.end() && id->is_string()) {
            const std::string key = id->get<std::string>();
            positions_[key].push_back(entries_.size());
            known_.insert(key);
        }
        entries_.push_back(std::move(e));
        alive_.push_back(true);
    }
    std::vector<ojson> entries_;
    std::vector<bool> alive_;
    std::unordered_map<std::string, std::vector<std::size_t>> positions_;
    std::unordered_set<std::string> known_;
};

ojson parse_index(const fs::path& path) {
    const std::string text = read_file_bytes(path);
    try {
        return ojson::parse(text);
    } catch (const ojson::parse_error& e) {
        throw std::runtime_error("Index JSON invalide : " + path_to_utf8(path) + " : " + e.what());
    }
}

void require_entry_array(const ojson& list, const fs::path& path, const char* member) {
    const std::string where = path_to_utf8(path) + (member ? std::string(" (") + member + ")" : std::string());
    if (!list.is_array()) throw std::runtime_error("Index invalide : " + where + " doit être une liste d'objets");
    for (const auto& e : list)
        if (!e.is_object()) throw std::runtime_error("Index invalide : " + where + " doit être une liste d'objets");
}

ojson load_official_index(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return ojson::array();
    ojson list = parse_index(path);
    require_entry_array(list, path, nullptr);
    return list;
}

std::pair<ojson, ojson> load_user_index(const fs::path& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {ojson::array(), ojson::array()};
    ojson doc = parse_index(path);
    // Anything but the expected object is somebody's library in a shape we do
    // not know: replacing it by empty lists would lose it.
    if (!doc.is_object())
        throw std::runtime_error("Index invalide : " + path_to_utf8(path) + " doit être un objet avec les listes fixed et animated");
    ojson fixed = ojson::array(), animated = ojson::array();
    if (auto it = doc.find("fixed"); it != doc.end()) fixed = std::move(*it);
    if (auto it = doc.find("animated"); it != doc.end()) animated = std::move(*it);
    require_entry_array(fixed, path, "fixed");
    require_entry_array(animated, path, "animated");
    return {std::move(fixed), std::move(animated)};
}

void make_folder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir))
        throw std::runtime_error("Création du dossier impossible : " + path_to_utf8(dir) + (ec ? " : " + ec.message() : std::string()));
}

void backup(const fs::path& file) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    // Anything but a file would give an empty copy over the last good backup.
    if (!fs::is_regular_file(file, ec)) throw std::runtime_error("Sauvegarde impossible : " + path_to_utf8(file) + " n'est pas un fichier");
    copy_file_with_mtime(file, fs::path(file.string() + ".bak"));
}

std::string record_label(const IconRecord& r) { return r.path.empty() ? std::string("?") : r.path; }

}  // namespace

IntegrationResult integrate_records(const std::vector<IconRecord>& records, std::string_view mode,
                                                std::string_view pack_name_fr, std::string_view category,
                                                const std::optional<fs::path>& castrelle_root,
                                                const ConflictCallback& on_conflict, const LogCallback& log,
                                                const std::optional<ConceptNames>& concept_i18n) {
    auto say = [&](const std::string& line) {
        if (!log) return;
        try {
            log(line);
        } catch (...) {
            // A log that fails must not change what is written.
        }
    };

    if (mode != "admin" && mode != "user") throw std::runtime_error("mode doit être 'admin' ou 'user'");
    const bool official = mode == "admin";

    fs::path library;
    if (official) {
        std::error_code ec;
        if (!castrelle_root || castrelle_root->empty() || !fs::is_directory(*castrelle_root, ec))
            throw std::runtime_error("Dossier racine Castrelle invalide");
        library = *castrelle_root / "icons";
    } else {
        library = user_icons_root();
    }
    const fs::path fixed_dir = library / (official ? "navigation" : "fixed");
    const fs::path anim_dir = library / "animated";
    make_folder(fixed_dir);
    make_folder(anim_dir);

    const fs::path fixed_index = library / "index.json";
    const fs::path anim_index = library / "index_anim.json";
    const fs::path user_index = library / "user_icons_index.json";
    EntryList fixed_list, anim_list;
    if (official) {
        ojson f = load_official_index(fixed_index);
        ojson a = load_official_index(anim_index);
        fixed_list.load(std::move(f));
        anim_list.load(std::move(a));
    } else {
        auto [f, a] = load_user_index(user_index);
        fixed_list.load(std::move(f));
        anim_list.load(std::move(a));
    }

    std::optional<std::string> concept_fr;
    if (concept_i18n)
        if (auto it = concept_i18n->find("fr"); it != concept_i18n->end()) concept_fr = it->second;

    IntegrationResult result;
    std::optional<std::string> policy;
    std::set<std::string> colors_seen;
    std::string effect_seen;
    bool circled_seen = false;

    for (const auto& rec : records) {
        if (interrupt_requested()) {
            for (auto left = records.begin() + (&rec - records.data()); left != records.end(); ++left)
                result.not_processed.push_back(left->path);
            say("Intégration interrompue : " + std::to_string(result.not_processed.size()) + " icône(s) non traitée(s).");
            break;
        }
        try {
            if (rec.color_fr && !rec.color_fr->empty()) colors_seen.insert(*rec.color_fr);
            if (!rec.effect_slug.empty()) effect_seen = rec.effect_slug;
            if (rec.frame_variant == "encercle") circled_seen = true;
            if (rec.path.empty()) throw std::runtime_error("chemin du fichier manquant");
            if (rec.concept_name.empty()) throw std::runtime_error("concept manquant");

            const auto [icon_id, color_en] =
                compute_icon_id(category, rec.concept_name, rec.color_fr, rec.effect_slug,
                                 rec.frame_variant.empty() ? std::nullopt : std::optional<std::string>(rec.frame_variant),
                                 rec.animated);
            check_icon_id_parts(category, rec.concept_name, color_en, rec.effect_slug);
            const std::string fname = icon_file_name(icon_id, rec.animated);
            const fs::path dest = (rec.animated ? anim_dir : fixed_dir) / fname;
            EntryList& list = rec.animated ? anim_list : fixed_list;

            // Ids integrated earlier in this run count as existing: one file, one entry.
            if (list.known(icon_id)) {
                if (!policy && on_conflict) {
                    std::string answer = on_conflict(fname);
                    policy = (answer == "overwrite" || answer == "cancel") ? answer : "skip";
                }
                const std::string in_force = policy.value_or("skip");
                if (in_force == "cancel") {
                    say("Intégration annulée par l'utilisateur (doublon).");
                    break;
                }
                if (in_force == "skip") {
                    result.skipped.push_back(fname);
                    say("  ⊘ Ignoré (déjà présent) : " + fname);
                    continue;
                }
            }

            const fs::path src = utf8_to_path(rec.path);
            std::error_code ec;
            if (!fs::is_regular_file(src, ec)) throw std::runtime_error("Fichier introuvable : " + rec.path);
            copy_file_with_mtime(src, dest);

            if (rec.animated && rec.static_preview_path && !rec.static_preview_path->empty()) {
                const fs::path still = utf8_to_path(*rec.static_preview_path);
                if (fs::exists(still, ec)) {
                    try {
                        if (!fs::is_regular_file(still, ec)) throw std::runtime_error("Fichier introuvable : " + *rec.static_preview_path);
                        copy_file_with_mtime(still, fixed_dir / (icon_id + ".png"));
                    } catch (const std::exception& e) {
                        result.warnings.push_back(icon_id + " : " + e.what());
                        say("  ⚠ Copie frame statique échouée pour " + icon_id + " : " + e.what());
                    }
                }
            }

            const std::string name = catalogue_name(rec, concept_fr);
            ojson entry = make_catalogue_entry(rec, mode, icon_id, fname, name, pack_name_fr, category, color_en);
            if (policy == "overwrite") list.remove_id(icon_id);
            list.append(std::move(entry));
            ++result.integrated;
            say("  ✓ Intégré : " + fname);
        } catch (const std::exception& e) {
            result.errors.push_back(record_label(rec) + " : " + e.what());
            say(std::string("  ✗ Erreur : ") + e.what());
        }
    }

    // Backups of every existing index first, then the whole files: a failure
    // leaves each index either as it was or fully new, and the .bak as it was.
    if (official) {
        backup(fixed_index);
        backup(anim_index);
        write_file_atomic(fixed_index, dump_json_crlf(fixed_list.take_array()));
        write_file_atomic(anim_index, dump_json_crlf(anim_list.take_array()));
    } else {
        backup(user_index);
        ojson doc = ojson::object();
        doc["fixed"] = fixed_list.take_array();
        doc["animated"] = anim_list.take_array();
        write_file_atomic(user_index, dump_json_crlf(doc));
    }

    if (official && concept_i18n && result.integrated > 0) {
        try {
            const int n = write_icon_names_file(*castrelle_root, *concept_i18n, colors_seen, effect_seen,
                                                 circled_seen ? "encercle" : "");
            say("  ✓ " + std::to_string(n) + " entrée(s) i18n ajoutée(s) dans icon-names-i18n.js");
        } catch (const std::exception& e) {
            result.errors.push_back(std::string("i18n : ") + e.what());
            say(std::string("  ✗ Erreur écriture i18n : ") + e.what());
        }
    }
    return result;
}

}  // namespace elvarin
