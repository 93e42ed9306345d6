#include "project/build_state.h"

#include <system_error>

#include "catalogue/integration_journal.h"
#include "platform/files.h"
#include "platform/json_lossless.h"
#include "platform/path_text.h"
#include "project/style_file.h"

namespace elvarin {

namespace {

constexpr int STATE_FORMAT = 1;

bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

std::filesystem::path build_state_path(const std::filesystem::path& output_folder, const std::optional<Shard>& shard) {
    if (!shard) return output_folder / ".elvarin-build.json";
    return output_folder /
           (".elvarin-build-" + std::to_string(shard->index) + "-of-" + std::to_string(shard->count) + ".json");
}

BuildState read_build_state(const std::filesystem::path& file) {
    BuildState state;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return state;
    const std::string where = path_to_utf8(file);
    try {
        const ojson doc = parse_json_lossless(read_file_bytes(file, MAX_JSON_FILE_BYTES));
        if (doc.at("format").get<int>() != STATE_FORMAT) throw std::runtime_error("an unknown format");
        for (const auto& [name, entry] : doc.at("pictures").items()) {
            PictureState p;
            p.content_hash = entry.at("hash").get<std::string>();
            p.settings = entry.at("settings").get<std::string>();
            p.version = entry.at("version").get<std::string>();
            for (const auto& o : entry.at("outputs")) {
                OutputFile f{o.at("name").get<std::string>(), o.at("size").get<std::uintmax_t>(),
                             o.at("mtime_ns").get<std::int64_t>()};
                // Only files of its own folder may ever be removed by a rebuild.
                if (!is_plain_name(f.name))
                    throw ProjectFileError(where + ": names a file outside its folder: " + f.name);
                p.outputs.push_back(std::move(f));
            }
            for (const auto& r : entry.at("records")) p.records.push_back(record_from_json(r));
            state.pictures.emplace(name, std::move(p));
        }
    } catch (const ProjectFileError&) {
        throw;
    } catch (const std::exception& e) {
        throw ProjectFileError(where + ": not a build state this program wrote (" + e.what() +
                               "); remove it to build everything again");
    }
    return state;
}

void write_build_state(const std::filesystem::path& file, const BuildState& state) {
    ojson pictures = ojson::object();
    for (const auto& [name, p] : state.pictures) {
        ojson outputs = ojson::array();
        for (const auto& o : p.outputs) outputs.push_back(ojson{{"name", o.name}, {"size", o.size}, {"mtime_ns", o.mtime_ns}});
        ojson records = ojson::array();
        for (const auto& r : p.records) records.push_back(record_to_json(r));
        pictures[name] = ojson{{"hash", p.content_hash}, {"settings", p.settings}, {"version", p.version},
                               {"outputs", outputs}, {"records", records}};
    }
    const ojson doc{{"format", STATE_FORMAT}, {"pictures", pictures}};
    write_file_atomic(file, dump_json_lossless(doc) + "\n", Durability::fast);
}

std::optional<OutputFile> output_file_now(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    const auto path = folder / utf8_to_path(name);
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) return std::nullopt;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return OutputFile{name, size,
                      std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count()};
}

std::optional<std::string> file_content_hash(const std::filesystem::path& file) {
    std::string bytes;
    try {
        bytes = read_file_bytes(file, MAX_PICTURE_FILE_BYTES);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    try {
        return sha256_hex(bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace elvarin
