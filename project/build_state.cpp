/*
 * Stores what a build made as one JSON document, reads it back, and looks up the present facts to
 * compare with it. Reading and writing use the same keys, so a change to one side needs the same
 * change to the other. Source stamps have their own map in memory but sit inside their picture's
 * entry on disk, and are split off again on reading. The functions that look at single files
 * return nothing when they get no usable answer, while a damaged state is reported by an
 * exception.
 */
#include "project/build_state.h"

#include <system_error>

#include "catalogue/integration_journal.h"
#include "platform/file_stamp.h"
#include "platform/files.h"
#include "platform/json_lossless.h"
#include "platform/path_text.h"
#include "project/style_file.h"

namespace elvarin {

namespace {

// read_build_state refuses any other number, so raising this makes existing states unusable until
// they are removed.
constexpr int STATE_FORMAT = 1;

// Longer than the coarsest file time steps in use (two seconds on FAT), so
// that a file changed after its stamp was taken gets another change time.
constexpr std::int64_t SETTLED_AFTER_NS = 3'000'000'000;

ojson source_to_json(const SourceStamp& s) {
    return ojson{{"size", s.size}, {"mtime_ns", s.mtime_ns}, {"ctime_ns", s.ctime_ns}, {"inode", s.inode},
                 {"device", s.device}};
}

// A missing field or a wrong type throws, and read_build_state reports that as a damaged state.
SourceStamp source_from_json(const ojson& j) {
    return SourceStamp{j.at("size").get<std::uintmax_t>(), j.at("mtime_ns").get<std::int64_t>(),
                       j.at("ctime_ns").get<std::int64_t>(), j.at("inode").get<std::uint64_t>(),
                       j.at("device").get<std::uint64_t>()};
}

// The explicit length 4 brings the NUL into the searched set; without it the literal would end
// before the NUL. The colon is refused on every system, so "C:x" is not a plain name.
bool is_plain_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\:\0", 4)) == std::string::npos;
}

}  // namespace

// Each shard has its own file, so shards sharing an output folder do not overwrite each other's
// state: index 2 of 4 gives ".elvarin-build-2-of-4.json". Another shard count leads to other file
// names, and so to a state of its own.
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
            // Absent from states of earlier versions: those pictures are read and hashed.
            if (const auto source = entry.find("source"); source != entry.end())
                state.sources.emplace(name, source_from_json(*source));
            state.pictures.emplace(name, std::move(p));
        }
    } catch (const ProjectFileError&) {
        // These errors already carry their full message; the handler below would wrap it in a
        // second one.
        throw;
    } catch (const std::exception& e) {
        throw ProjectFileError(where + ": not a build state this program wrote (" + e.what() +
                               "); remove it to build everything again");
    }
    return state;
}

void write_build_state(const std::filesystem::path& file, const BuildState& state) {
    ojson pictures = ojson::object();
    // The names come from a map, each once: appended without the object's own
    // search for an equal key, which is linear and made writing thousands quadratic.
    auto& by_name = pictures.get_ref<ojson::object_t&>();
    by_name.reserve(state.pictures.size());
    for (const auto& [name, p] : state.pictures) {
        ojson outputs = ojson::array();
        for (const auto& o : p.outputs) outputs.push_back(ojson{{"name", o.name}, {"size", o.size}, {"mtime_ns", o.mtime_ns}});
        ojson records = ojson::array();
        for (const auto& r : p.records) records.push_back(record_to_json(r));
        ojson entry{{"hash", p.content_hash}, {"settings", p.settings}, {"version", p.version},
                    {"outputs", outputs}, {"records", records}};
        // A stamp is written only with its picture; one whose name is absent from pictures is
        // dropped.
        if (const auto source = state.sources.find(name); source != state.sources.end())
            entry["source"] = source_to_json(source->second);
        by_name.emplace_back(name, std::move(entry));
    }
    const ojson doc{{"format", STATE_FORMAT}, {"pictures", pictures}};
    write_file_atomic(file, dump_json_lossless(doc) + "\n", Durability::fast);
}

// A symbolic link in place of an output gives nothing, even when it points to a regular file. The
// name goes through utf8_to_path, so escaped bytes find the file they came from.
std::optional<OutputFile> output_file_now(const std::filesystem::path& folder, const std::string& name) {
    // One lstat: the rebuild asks this of every output of every picture.
    const auto stamp = file_stamp(folder / utf8_to_path(name), LinkHandling::stat_link_itself);
    if (!stamp || !stamp->regular) return std::nullopt;
    return OutputFile{name, stamp->size, stamp->write_time_ns};
}

// A failed read and a failed hash give the same empty result, so the caller cannot tell them
// apart.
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

std::optional<SourceStamp> settled_source_stamp(const std::filesystem::path& file) {
    const auto stamp = file_stamp(file, LinkHandling::follow);
    // Without an inode and device, a file replaced by another of equal size and times could pass
    // for the same one.
    if (!stamp || !stamp->regular || !stamp->has_identity) return std::nullopt;
    const std::int64_t now = stamp_clock_now_ns();
    // Both times must be at least three seconds old: a change two seconds ago gives nothing, one
    // four seconds ago gives a stamp. The change time is tested too because a modification time
    // can be set back by hand. A time in the future also gives nothing until the clock has passed
    // it.
    if (stamp->ctime_ns > now - SETTLED_AFTER_NS || stamp->mtime_ns > now - SETTLED_AFTER_NS) return std::nullopt;
    return SourceStamp{stamp->size, stamp->mtime_ns, stamp->ctime_ns, stamp->inode, stamp->device};
}

}  // namespace elvarin
