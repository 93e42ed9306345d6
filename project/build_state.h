#pragma once
// What a build remembers beside its outputs ("FOLDER/.elvarin-build.json",
// one per shard): for each picture, the content hash of the picture, the
// resolved settings and the program version that made its outputs, the
// outputs themselves (name, size, modification time) and their records. A
// rebuild redoes a picture only when one of these changed, and removes only
// files listed here, inside the output folder.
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

struct BuildState {
    std::map<std::string, PictureState> pictures;  // by the picture's name in the project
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

}  // namespace elvarin
