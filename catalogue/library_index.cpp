/*
 * Loads a library's JSON indexes into editable lists, writes them back, and works out what an
 * index held before a run from the changes noted for it. An official library has two index files,
 * each one array; a personal library has one object with both lists. Loading also records whether
 * a rewrite would give the same bytes. index_writes turns the edited lists into changes and text,
 * which uses the lists up, and index_text_before reverses such changes.
 */
#include "catalogue/library_index.h"

#include <stdexcept>

#include "catalogue/castrelle_root.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace elvarin {

LibraryLayout official_library(const fs::path& castrelle_root) {
    LibraryLayout l;
    l.official = true;
    l.folder = castrelle_root / "icons";
    l.fixed_dir = l.folder / "navigation";
    l.anim_dir = l.folder / "animated";
    l.fixed_index = l.folder / "index.json";
    l.anim_index = l.folder / "index_anim.json";
    return l;
}

LibraryLayout personal_library() {
    LibraryLayout l;
    l.folder = user_icons_root();
    l.fixed_dir = l.folder / "fixed";
    l.anim_dir = l.folder / "animated";
    l.user_index = l.folder / "user_icons_index.json";
    return l;
}

// For an official library the tree starts one level up, at the folder passed to official_library,
// though its files lie under icons.
fs::path library_tree_root(const LibraryLayout& library) {
    return library.official ? library.folder.parent_path() : library.folder;
}

namespace {

// `raw` hands back the exact bytes, which the loaders compare with a rewrite.
ojson parse_index(const ConfinedTree& tree, const fs::path& path, std::string& raw) {
    raw = tree.read(path, FinalLink::inside_only, MAX_JSON_FILE_BYTES);
    try {
        return parse_json_text(raw);
    } catch (const JsonError& e) {
        throw std::runtime_error("Index JSON invalide : " + path_to_utf8(path) + " : " + e.what());
    }
}

// Each element must be an object because EntryList::add looks up a member in it. A null `member`
// means the file itself is the array.
void require_entry_array(const ojson& list, const fs::path& path, const char* member) {
    const std::string where = path_to_utf8(path) + (member ? std::string(" (") + member + ")" : std::string());
    if (!list.is_array()) throw std::runtime_error("Index invalide : " + where + " doit être une liste d'objets");
    for (const auto& e : list)
        if (!e.is_object()) throw std::runtime_error("Index invalide : " + where + " doit être une liste d'objets");
}

// The link itself is looked at, so a dangling one counts as present and reaches the read instead
// of passing for an empty library.
bool file_exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The personal index as this program writes it: the two lists, then the other members.
ojson personal_document(ojson fixed, ojson animated, const ojson& others) {
    ojson doc = ojson::object();
    doc["fixed"] = std::move(fixed);
    doc["animated"] = std::move(animated);
    for (const auto& [key, value] : others.items()) doc[key] = value;
    return doc;
}

// The personal index's two lists (empty when missing); its other members go to `others`.
std::pair<ojson, ojson> split_personal(ojson doc, ojson& others) {
    ojson fixed = ojson::array(), animated = ojson::array();
    for (auto& [key, value] : doc.items()) {
        if (key == "fixed")
            fixed = std::move(value);
        else if (key == "animated")
            animated = std::move(value);
        else
            others[key] = std::move(value);
    }
    return {std::move(fixed), std::move(animated)};
}

std::string text_member(const ojson& e, const char* key) {
    const auto it = e.find(key);
    return it != e.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The files the loaded entries name, relative to the library folder.
void note_named_files(LibraryIndexes& out, const LibraryLayout& library) {
    const std::string fixed_dir = library.fixed_dir.filename().string();
    const std::string anim_dir = library.anim_dir.filename().string();
    auto file_of = [&](const ojson& e, const std::string& dir) {
        const std::string file = text_member(e, "file");
        if (file.empty()) return;
        // An official entry's file already includes its folder; a personal one is a bare name, so
        // a.png in the fixed list becomes fixed/a.png.
        out.named_files.insert(library.official ? file : dir + "/" + file);
    };
    out.fixed.for_each_loaded([&](const ojson& e) { file_of(e, fixed_dir); });
    out.animated.for_each_loaded([&](const ojson& e) {
        file_of(e, anim_dir);
        // An animated entry also claims the PNG of its id in the fixed folder: id x in a personal
        // library adds fixed/x.png.
        if (const std::string id = text_member(e, "id"); !id.empty()) out.named_files.insert(fixed_dir + "/" + id + ".png");
    });
}

ojson load_official_index(const ConfinedTree& tree, const fs::path& path, bool& rebuildable) {
    if (!file_exists(path)) return ojson::array();
    std::string raw;
    ojson list = parse_index(tree, path, raw);
    require_entry_array(list, path, nullptr);
    // Other spacing or line endings than the ones written here make this false, as the earlier
    // bytes could then not be rebuilt exactly.
    rebuildable = dump_json_crlf(list) == raw;
    return list;
}

// With A, B, C before, a run that drops B and adds D leaves A, C, D and notes B at place 1. The
// check finds D at the end; A is copied, B goes in when the rebuilt list has one entry, then C
// follows.
void apply_inverse(ojson& list, const ListChange& change) {
    if (!list.is_array() || list.size() < change.added.size())
        throw std::runtime_error("la liste " + change.list + " ne contient plus les entrées ajoutées");
    const std::size_t first_added = list.size() - change.added.size();
    for (std::size_t i = 0; i < change.added.size(); ++i)
        if (list[first_added + i] != change.added[i])
            throw std::runtime_error("la liste " + change.list + " ne finit plus par les entrées ajoutées");
    ojson before = ojson::array();
    std::size_t next_removed = 0;
    for (std::size_t i = 0; i < first_added || next_removed < change.removed.size();) {
        // Places count in the earlier list and must rise, so the next one is due when the rebuilt
        // list has reached that length.
        if (next_removed < change.removed.size() && change.removed[next_removed].first == before.size()) {
            before.push_back(change.removed[next_removed++].second);
            continue;
        }
        // The kept entries have run out before the noted place was reached; without this check the
        // next line would read past them.
        if (i >= first_added) throw std::runtime_error("place d'une entrée retirée invalide dans la liste " + change.list);
        before.push_back(std::move(list[i++]));
    }
    list = std::move(before);
}

}  // namespace

void make_library_folders(const LibraryLayout& library) {
    std::error_code ec;
    // The personal library is the tree's root, trusted as it is; it may not exist yet.
    if (!library.official) fs::create_directories(library.folder, ec);
    const ConfinedTree tree(library_tree_root(library));
    for (const fs::path& dir : {library.fixed_dir, library.anim_dir}) {
        try {
            tree.make_folders(dir);
        } catch (const std::exception& e) {
            throw std::runtime_error("Création du dossier impossible : " + path_to_utf8(dir) + " : " + e.what());
        }
    }
}

// loaded_ marks where the loaded entries end. Call this before other additions, or they would
// count as loaded and be missing from change().
void EntryList::load(ojson array) {
    entries_.reserve(array.size());
    for (auto& e : array) add(std::move(e));
    loaded_ = entries_.size();
}

// Entries are marked dead rather than erased, which keeps every stored position valid. Duplicates
// of the id all go, and an unknown id changes nothing.
void EntryList::remove_id(const std::string& id) {
    auto it = positions_.find(id);
    if (it == positions_.end()) return;
    for (std::size_t pos : it->second) alive_[pos] = false;
    it->second.clear();  // the id stays known: one file, one entry
}

// Moves the living entries out, so change() must be called first.
ojson EntryList::take_array() {
    ojson out = ojson::array();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (alive_[i]) out.push_back(std::move(entries_[i]));
    return out;
}

// Places are those in the loaded array, in rising order as apply_inverse needs. An entry both
// added and removed since loading appears in neither list.
ListChange EntryList::change(std::string list_name) const {
    ListChange c;
    c.list = std::move(list_name);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (i < loaded_ && !alive_[i]) c.removed.emplace_back(i, entries_[i]);
        if (i >= loaded_ && alive_[i]) c.added.push_back(entries_[i]);
    }
    return c;
}

// The size before the push is the new entry's position. An entry without a text id is kept, but
// remove_id cannot reach it.
void EntryList::add(ojson e) {
    auto id = e.find("id");
    if (id != e.end() && id->is_string()) positions_[id->get<std::string>()].push_back(entries_.size());
    entries_.push_back(std::move(e));
    alive_.push_back(true);
}

LibraryIndexes load_library_indexes(const ConfinedTree& tree, const LibraryLayout& library) {
    LibraryIndexes out;
    if (library.official) {
        out.fixed.load(load_official_index(tree, library.fixed_index, out.fixed_rebuildable));
        out.animated.load(load_official_index(tree, library.anim_index, out.anim_rebuildable));
        note_named_files(out, library);
        return out;
    }
    if (!file_exists(library.user_index)) return out;
    std::string raw;
    ojson doc = parse_index(tree, library.user_index, raw);
    // Anything but the expected object is somebody's library in a shape we do
    // not know: replacing it by empty lists would lose it.
    if (!doc.is_object())
        throw std::runtime_error("Index invalide : " + path_to_utf8(library.user_index) +
                                 " doit être un objet avec les listes fixed et animated");
    auto [fixed, animated] = split_personal(std::move(doc), out.other_members);
    require_entry_array(fixed, library.user_index, "fixed");
    require_entry_array(animated, library.user_index, "animated");
    // Copies are passed, as the lists are still needed below. A file with another member ahead of
    // its lists gives false, since the rewrite puts the lists first.
    out.user_rebuildable = dump_json_crlf(personal_document(fixed, animated, out.other_members)) == raw;
    out.fixed.load(std::move(fixed));
    out.animated.load(std::move(animated));
    note_named_files(out, library);
    return out;
}

LibraryIndexes load_library_indexes(const LibraryLayout& library) {
    return load_library_indexes(ConfinedTree(library_tree_root(library)), library);
}

std::vector<IndexWrite> index_writes(const LibraryLayout& library, LibraryIndexes& indexes) {
    std::vector<IndexWrite> out;
    if (library.official) {
        // The changes are taken here and the texts only below, because take_array moves the
        // entries out.
        out.push_back({library.fixed_index, {}, {indexes.fixed.change("fixed")}, indexes.fixed_rebuildable});
        out.push_back({library.anim_index, {}, {indexes.animated.change("animated")}, indexes.anim_rebuildable});
        out[0].text = dump_json_crlf(indexes.fixed.take_array());
        out[1].text = dump_json_crlf(indexes.animated.take_array());
        return out;
    }
    IndexWrite w{library.user_index, {}, {indexes.fixed.change("fixed"), indexes.animated.change("animated")},
                 indexes.user_rebuildable};
    w.text = dump_json_crlf(
        personal_document(indexes.fixed.take_array(), indexes.animated.take_array(), indexes.other_members));
    out.push_back(std::move(w));
    return out;
}

// Throws when the text no longer fits the changes. The result has this program's layout, so it
// equals the earlier bytes only if the index had that layout too.
std::string index_text_before(std::string_view text_after, const std::vector<ListChange>& lists, bool personal) {
    ojson doc = parse_json_text(text_after);
    if (!personal) {
        for (const auto& change : lists) apply_inverse(doc, change);
        return dump_json_crlf(doc);
    }
    if (!doc.is_object()) throw std::runtime_error("l'index n'est plus un objet");
    ojson others = ojson::object();
    auto [fixed, animated] = split_personal(std::move(doc), others);
    for (const auto& change : lists) apply_inverse(change.list == "fixed" ? fixed : animated, change);
    return dump_json_crlf(personal_document(std::move(fixed), std::move(animated), others));
}

void backup_in_tree(const ConfinedTree& tree, const fs::path& file) {
    const TreeFileInfo info = tree.info(file, FinalLink::inside_only);
    if (!info.present) return;
    if (!info.regular) throw std::runtime_error("Sauvegarde impossible : " + path_to_utf8(file) + " n'est pas un fichier");
    fs::path bak = file;
    bak += ".bak";
    // The backup carries the original's modification time. The original may be a link inside the
    // tree, the backup may not.
    tree.write(bak, tree.read(file, FinalLink::inside_only, MAX_JSON_FILE_BYTES), FinalLink::refuse, Durability::synced,
               info.mtime, tree.real_location(file, FinalLink::inside_only));
}

// All backups are made before the first index is written, so a failed backup leaves each index as
// it was. The lists are used up afterwards.
void write_library_indexes(const LibraryLayout& library, LibraryIndexes& indexes) {
    const ConfinedTree tree(library_tree_root(library));
    const std::vector<IndexWrite> writes = index_writes(library, indexes);
    for (const auto& w : writes) backup_in_tree(tree, w.path);
    for (const auto& w : writes) tree.write(w.path, w.text, FinalLink::inside_only);
}

}  // namespace elvarin
