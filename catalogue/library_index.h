#pragma once
// A Castrelle icon library on disk: where its icons and index files are, and
// its index entries loaded, changed and written back whole.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalogue/integration_journal.h"
#include "platform/confined_tree.h"
#include "platform/json_format.h"

namespace elvarin {

struct LibraryLayout {
    bool official = false;             // castrelle_root/icons, else the personal library
    std::filesystem::path folder;      // the library itself (holds the lock file)
    std::filesystem::path fixed_dir;   // "navigation" (official) or "fixed"
    std::filesystem::path anim_dir;    // "animated"
    // Official: index.json and index_anim.json. Personal: user_icons_index.json,
    // an object with the lists "fixed" and "animated".
    std::filesystem::path fixed_index, anim_index, user_index;
};

LibraryLayout official_library(const std::filesystem::path& castrelle_root);
LibraryLayout personal_library();
// The folder no file of the library may lie outside of: the catalogue root
// (it holds the names file) or the personal library itself.
std::filesystem::path library_tree_root(const LibraryLayout& library);

// Creates the icon folders (and the library) inside the tree: a folder that
// is a link leading elsewhere is refused. Throws std::runtime_error.
void make_library_folders(const LibraryLayout& library);

// One index list as loaded, plus what the run appends. Replaced entries are
// only marked dead, so an overwrite costs the number of entries of that id,
// not the length of the list.
class EntryList {
public:
    void load(ojson array);
    bool known(const std::string& id) const { return positions_.count(id) > 0; }
    void remove_id(const std::string& id);
    void append(ojson entry) { add(std::move(entry)); }
    ojson take_array();
    // What the run changed since load(): the loaded entries it removed, with
    // their places, and the entries it appended that are still there.
    ListChange change(std::string list_name) const;
    template <class F>
    void for_each_loaded(F&& f) const {
        for (std::size_t i = 0; i < loaded_; ++i) f(entries_[i]);
    }

private:
    void add(ojson e);
    std::size_t loaded_ = 0;
    std::vector<ojson> entries_;
    std::vector<bool> alive_;
    std::unordered_map<std::string, std::vector<std::size_t>> positions_;
};

struct LibraryIndexes {
    EntryList fixed, animated;
    // Personal library: the members of the index object other than the two
    // lists, written back as they were.
    ojson other_members = ojson::object();
    EntryList& list_for(bool animated_icon) { return animated_icon ? animated : fixed; }
    // Library files the loaded entries name (icons and the still pictures of
    // animated icons), relative to the library folder, "/"-separated.
    std::unordered_set<std::string> named_files;
    // Per index file: whether its bytes are exactly what this program writes
    // for its content, so undoing a change rebuilds them to the byte.
    bool fixed_rebuildable = false, anim_rebuildable = false, user_rebuildable = false;
};

// One index file about to be written: its new text and what changed in it.
struct IndexWrite {
    std::filesystem::path path;
    std::string text;
    std::vector<ListChange> lists;
    bool was_rebuildable = false;
};

// Missing index files are empty lists. Throws std::runtime_error for an
// unreadable file, invalid JSON (including duplicate keys and nesting too
// deep) or a shape that is not the index's, before anything is changed.
// Every file is read by its real location inside `tree`: an index that is a
// link leading outside the library is refused.
LibraryIndexes load_library_indexes(const ConfinedTree& tree, const LibraryLayout& library);
LibraryIndexes load_library_indexes(const LibraryLayout& library);

// Backs up every existing index first, then writes each whole (no journal):
// a failure leaves each index either as it was or fully new.
void write_library_indexes(const LibraryLayout& library, LibraryIndexes& indexes);
// Copies `file` to "<file>.bak" inside the tree (with the file's time, mode
// and owners); nothing when the file is missing.
void backup_in_tree(const ConfinedTree& tree, const std::filesystem::path& file);

// The index files to write with their new texts (consumes the lists).
std::vector<IndexWrite> index_writes(const LibraryLayout& library, LibraryIndexes& indexes);

// The text an index file had before `lists` were applied to it, from its text
// after (as this program writes it). Throws std::runtime_error when the text
// does not hold the change.
std::string index_text_before(std::string_view text_after, const std::vector<ListChange>& lists, bool personal);

}  // namespace elvarin
