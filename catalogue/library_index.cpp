/*
 * Describes where the two kinds of library keep their files, and moves their index entries from
 * disk to memory and back. Loading checks the shape of the JSON before any entry is handed out,
 * and a missing index gives empty lists. Entries then live in an EntryList, where replaced ones
 * are marked dead and new ones go at the end. Writing takes the surviving entries out by move, so
 * a loaded set of indexes is good for one write.
 */
#include "catalogue/library_index.h"

#include <stdexcept>

#include "catalogue/castrelle_root.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace elvarin {

// user_index stays empty here, just as the two official index paths stay empty in the personal
// layout. Code must look at `official` before it uses an index path.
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

namespace {

void make_folder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The second test catches a path that exists but is not a folder. The system's message is
    // added when there is one.
    if (ec || !fs::is_directory(dir))
        throw std::runtime_error("Création du dossier impossible : " + path_to_utf8(dir) + (ec ? " : " + ec.message() : std::string()));
}

// Turns a JSON error into a runtime_error that names the file. The size limit applies before any
// parsing.
ojson parse_index(const fs::path& path) {
    const std::string text = read_file_bytes(path, MAX_JSON_FILE_BYTES);
    try {
        return parse_json_text(text);
    } catch (const JsonError& e) {
        throw std::runtime_error("Index JSON invalide : " + path_to_utf8(path) + " : " + e.what());
    }
}

// `member` names the list inside the personal index for the message, and is null when the whole
// file is the list.
void require_entry_array(const ojson& list, const fs::path& path, const char* member) {
    const std::string where = path_to_utf8(path) + (member ? std::string(" (") + member + ")" : std::string());
    if (!list.is_array()) throw std::runtime_error("Index invalide : " + where + " doit être une liste d'objets");
    for (const auto& e : list)
        if (!e.is_object()) throw std::runtime_error("Index invalide : " + where + " doit être une liste d'objets");
}

bool file_exists(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // existing. Loading then tries to read it instead of taking the library for an empty one.
    return fs::exists(fs::symlink_status(path, ec));
}

ojson load_official_index(const fs::path& path) {
    if (!file_exists(path)) return ojson::array();
    ojson list = parse_index(path);
    require_entry_array(list, path, nullptr);
    return list;
}

}  // namespace

void make_library_folders(const LibraryLayout& library) {
    make_folder(library.fixed_dir);
    make_folder(library.anim_dir);
}

void EntryList::load(ojson array) {
    entries_.reserve(array.size());
    for (auto& e : array) add(std::move(e));
}

// Marks every entry with this id, duplicates included. If the id sits at positions 0 and 2, both
// die, and an entry appended next as number 3 becomes the only one recorded for it. An unknown id
// does nothing.
void EntryList::remove_id(const std::string& id) {
    auto it = positions_.find(id);
    if (it == positions_.end()) return;
    for (std::size_t pos : it->second) alive_[pos] = false;
    it->second.clear();  // the id stays known: one file, one entry
}

// Keeps the loaded order, with appended entries last. The entries are moved out and the list is
// not reset, so a second call would return emptied values.
ojson EntryList::take_array() {
    ojson out = ojson::array();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (alive_[i]) out.push_back(std::move(entries_[i]));
    return out;
}

void EntryList::add(ojson e) {
    auto id = e.find("id");
    // The position is read before the push, so it is the index the entry is about to get. An entry
    // without a string id is kept and written back, but cannot be found or removed by id.
    if (id != e.end() && id->is_string()) positions_[id->get<std::string>()].push_back(entries_.size());
    entries_.push_back(std::move(e));
    alive_.push_back(true);
}

LibraryIndexes load_library_indexes(const LibraryLayout& library) {
    LibraryIndexes out;
    if (library.official) {
        out.fixed.load(load_official_index(library.fixed_index));
        out.animated.load(load_official_index(library.anim_index));
        return out;
    }
    if (!file_exists(library.user_index)) return out;
    ojson doc = parse_index(library.user_index);
    // Anything but the expected object is somebody's library in a shape we do
    // not know: replacing it by empty lists would lose it.
    if (!doc.is_object())
        throw std::runtime_error("Index invalide : " + path_to_utf8(library.user_index) +
                                 " doit être un objet avec les listes fixed et animated");
    // A list absent from the object stays an empty array and passes the checks below. One that is
    // present with another type, null for instance, is refused.
    ojson fixed = ojson::array(), animated = ojson::array();
    for (auto& [key, value] : doc.items()) {
        if (key == "fixed")
            fixed = std::move(value);
        else if (key == "animated")
            animated = std::move(value);
        else
            out.other_members[key] = std::move(value);
    }
    require_entry_array(fixed, library.user_index, "fixed");
    require_entry_array(animated, library.user_index, "animated");
    out.fixed.load(std::move(fixed));
    out.animated.load(std::move(animated));
    return out;
}

void write_library_indexes(const LibraryLayout& library, LibraryIndexes& indexes) {
    if (library.official) {
        // Both backups come before the first write, so a failing backup leaves both indexes
        // unchanged.
        backup_file(library.fixed_index);
        backup_file(library.anim_index);
        write_file_atomic(library.fixed_index, dump_json_crlf(indexes.fixed.take_array()));
        write_file_atomic(library.anim_index, dump_json_crlf(indexes.animated.take_array()));
        return;
    }
    backup_file(library.user_index);
    ojson doc = ojson::object();
    doc["fixed"] = indexes.fixed.take_array();
    doc["animated"] = indexes.animated.take_array();
    // Cannot overwrite the two lists, since loading never puts "fixed" or "animated" among the
    // other members.
    for (auto& [key, value] : indexes.other_members.items()) doc[key] = std::move(value);
    write_file_atomic(library.user_index, dump_json_crlf(doc));
}

}  // namespace elvarin
