#pragma once
// What a build remembers beside its outputs ("FOLDER/.elvarin-build.json",
// one per shard): for each picture, the content hash of the picture, the
// resolved settings and the program version that made its outputs, the
// outputs themselves (name, size, modification time) and their records. A
// rebuild redoes a picture only when one of these changed, and removes only
// files listed here, inside the output folder.
//
// Beside the hash, each picture may keep what one stat call said of the file
// it was taken from (its source stamp): while size, times, inode and device
// all stay the same, the hash is taken as known and the file is not read.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/icon_record.h"
#include "project/shard.h"

namespace elvarin {

struct OutputFile {
    std::string name;  // a plain file name of the output folder
    std::uintmax_t size = 0;
    std::int64_t mtime_ns = 0;
    friend bool operator==(const OutputFile&, const OutputFile&) = default;
};

struct PictureState {
    std::string content_hash;  // SHA-256 of the picture's bytes, hexadecimal
    std::string settings;      // the resolved settings (settings_fingerprint)
    std::string version;       // the program that made the outputs
    std::vector<OutputFile> outputs;
    std::vector<IconRecord> records;  // paths as file names of the output folder
    friend bool operator==(const PictureState&, const PictureState&) = default;
};

// What a stat call said of a picture file when its content hash was taken.
struct SourceStamp {
    std::uintmax_t size = 0;
    std::int64_t mtime_ns = 0;
    std::int64_t ctime_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

struct BuildState {
    std::map<std::string, PictureState> pictures;  // by the picture's name in the project
    // By the same names; only for pictures whose hash above the stamp's file gave.
    // Kept apart from the pictures: a stamp alone changes no output.
    std::map<std::string, SourceStamp> sources;
    friend bool operator==(const BuildState&, const BuildState&) = default;
};

std::filesystem::path build_state_path(const std::filesystem::path& output_folder, const std::optional<Shard>& shard);

// A missing file is an empty state. Throws ProjectFileError for a damaged
// one, and for one naming a file outside its folder.
BuildState read_build_state(const std::filesystem::path& file);
void write_build_state(const std::filesystem::path& file, const BuildState& state);

// The output as it is on disk now, or nothing when it is not a regular file.
std::optional<OutputFile> output_file_now(const std::filesystem::path& folder, const std::string& name);

// SHA-256 of a file's bytes, or nothing when it cannot be read.
std::optional<std::string> file_content_hash(const std::filesystem::path& file);

// The picture file's stamp now (links followed), or nothing when the system
// cannot tell its identity or the file was changed too recently for a later
// change to be sure to show (a change within the same clock tick could leave
// every field as it was).
std::optional<SourceStamp> settled_source_stamp(const std::filesystem::path& file);

}  // namespace elvarin
