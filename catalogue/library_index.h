#pragma once
// A Castrelle icon library on disk: where its icons and index files are, and
// its index entries loaded, changed and written back whole.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// Creates the icon folders (and the library); throws std::runtime_error.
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

private:
    void add(ojson e);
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
};

// Missing index files are empty lists. Throws std::runtime_error for an
// unreadable file, invalid JSON (including duplicate keys and nesting too
// deep) or a shape that is not the index's, before anything is changed.
LibraryIndexes load_library_indexes(const LibraryLayout& library);

// Backs up every existing index first, then writes each whole: a failure
// leaves each index either as it was or fully new, and the .bak as it was.
void write_library_indexes(const LibraryLayout& library, LibraryIndexes& indexes);

}  // namespace elvarin
