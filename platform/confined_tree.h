#pragma once
// Files of a folder tree that others may be able to write into, such as an
// icon library: a planted symbolic link must never make a read or a write
// land outside the tree. Every path is taken by its real location, component
// by component, and must stay inside the tree's root (the root itself is
// trusted as given). The folder of a file is then opened one component at a
// time without following links, so a link swapped in after the check makes
// the operation fail instead of escaping.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace elvarin {

// What a link in the last component of a path means.
enum class FinalLink {
    refuse,       // a file the program keeps for itself (icon, backup, journal): a link there is an error
    inside_only,  // a file people may link elsewhere in the tree (an index): followed when its real location is inside
};

// A file's state without following a link: present, its size and modification time.
struct TreeFileInfo {
    bool present = false;
    bool regular = false;
    std::uintmax_t size = 0;
    std::uint64_t links = 0;  // hard links to the same content
    timespec mtime{};
};

class ConfinedTree {
public:
    // Throws std::runtime_error when the root does not exist.
    explicit ConfinedTree(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return given_; }

    // The real location of `path`, a path under root().
    // Throws std::runtime_error, naming the path, when a component is a link
    // leading outside the tree, or the last one is a link `rule` refuses.
    std::filesystem::path real_location(const std::filesystem::path& path, FinalLink rule) const;

    TreeFileInfo info(const std::filesystem::path& path, FinalLink rule) const;
    std::string read(const std::filesystem::path& path, FinalLink rule,
                     std::uintmax_t max_bytes = MAX_JSON_FILE_BYTES) const;
    // Whole or not at all, as write_file_atomic; the replaced file's mode and
    // owners are kept (those of `identity_of` when given, a real location);
    // `mtime`, when given, is the new file's modification time.
    void write(const std::filesystem::path& path, std::string_view bytes, FinalLink rule,
               Durability durability = Durability::synced, const std::optional<timespec>& mtime = std::nullopt,
               const std::optional<std::filesystem::path>& identity_of = std::nullopt) const;
    // Adds `bytes` at the end of the file (created when missing, never through
    // a link), all of them or none: a failed write is cut back off.
    void append(const std::filesystem::path& path, std::string_view bytes, Durability durability) const;
    // Removes the file (a link there is removed itself); false when it was not there.
    bool remove(const std::filesystem::path& path) const;
    // A second name `to` for the regular file `from` (never a link), or a copy
    // with its time where the file system has no hard links.
    void link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to) const;
    // Creates the folder and its missing parents inside the tree.
    void make_folders(const std::filesystem::path& dir) const;

private:
    std::filesystem::path relative_of(const std::filesystem::path& path) const;
    std::filesystem::path given_, real_;
};

}  // namespace elvarin
