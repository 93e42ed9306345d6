/*
 * Keeps one journal per integration run so that the run can be undone or rolled back. Each file is
 * noted before it is written, with its size and SHA-256 before and after and, on request, a kept
 * copy of the old contents. A run goes through IntegrationJournal in a fixed order: the
 * constructor writes a header line, before_write notes each file, and commit adds the closing line
 * and drops the oldest runs. load_journals reads the journals back, oldest first, and marks those
 * that cannot be relied on. The older single-document ".json" journals are still read and removed,
 * but new journals are written as ".jsonl".
 */
#include "catalogue/integration_journal.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "catalogue/castrelle_root.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/json_lossless.h"
#include "platform/path_text.h"
#include "platform/settings_file.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

// role_from_name searches this list, so a role left out of it could be written to a journal but
// would be refused as unknown when read back.
constexpr JournalRole ROLES[] = {JournalRole::icon, JournalRole::still, JournalRole::index, JournalRole::names_file,
                                 JournalRole::backup};
constexpr std::string_view JOURNAL_EXTENSION = ".jsonl";
constexpr std::string_view LEGACY_EXTENSION = ".json";
constexpr std::string_view DROPPED_NOTE = "dropped";

// "YYYY-MM-DDTHH:MM:SSZ" and "YYYYMMDDTHHMMSSZ" of the same instant.
std::pair<std::string, std::string> utc_now_texts() {
    // The clock is read once, so both texts name the same second. The compact form has no colons
    // because it becomes part of a file name.
    const std::tm tm = utc_calendar_time(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
    char iso[32], compact[32];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::strftime(compact, sizeof compact, "%Y%m%dT%H%M%SZ", &tm);
    return {iso, compact};
}

std::runtime_error bad(const std::string& why) { return std::runtime_error(why); }

// An absent file is written as null. file_line asks for the time only in the state before: the
// state after is noted ahead of the write, when the new file has no time yet.
ojson state_json(const FileState& s, bool with_time) {
    if (!s.present) return nullptr;
    ojson j{{"size", s.size}, {"sha256", s.sha256}};
    if (with_time) j["mtime_ns"] = s.mtime_ns;
    return j;
}

// Only lower-case digits pass, which is the form sha256_hex produces.
bool is_sha256_text(const std::string& s) {
    return s.size() == 64 && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Reverse of state_json: null gives a state that is not present. Size and digest are required,
// while the time may be missing, as it is in each "after" state that file_line writes.
FileState state_from_json(const ojson& j) {
    FileState s;
    if (j.is_null()) return s;
    if (!j.is_object()) throw bad("état de fichier invalide");
    s.present = true;
    s.size = j.at("size").get<std::uintmax_t>();
    s.sha256 = j.at("sha256").get<std::string>();
    if (!is_sha256_text(s.sha256)) throw bad("empreinte SHA-256 invalide");
    if (j.contains("mtime_ns")) s.mtime_ns = j.at("mtime_ns").get<std::int64_t>();
    return s;
}

std::optional<JournalRole> role_from_name(std::string_view name) {
    for (JournalRole r : ROLES)
        if (role_name(r) == name) return r;
    return std::nullopt;
}

// A relative path that stays inside the place by its text; its real
// location is checked again, component by component, whenever it is used.
fs::path checked_relative(const std::string& text) {
    // "icons/a.png" passes; "/a.png" and "icons/../a.png" are refused. A trailing slash is refused
    // too, because it yields an empty last component.
    const fs::path p = utf8_to_path(text);
    if (p.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory())
        throw bad("chemin hors de la bibliothèque : " + text);
    for (const auto& part : p)
        if (part == ".." || part == "." || part.empty()) throw bad("chemin hors de la bibliothèque : " + text);
    return p;
}

// kept_copy joins this name to the run's folder, so it has to be a single component. A name such
// as "0-home.png" passes, while "a/b" or ".." would lead elsewhere.
std::string checked_copy_name(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        throw bad("copie invalide : " + name);
    return name;
}

// Rebuilds what file_line wrote. A missing required key makes at() throw, so one bad entry makes
// the whole journal unreadable instead of being half used.
JournalFile file_from_json(const ojson& f, bool legacy) {
    JournalFile file;
    file.path = checked_relative(f.at("path").get<std::string>());
    const auto role = role_from_name(f.at("role").get<std::string>());
    if (!role) throw bad("rôle inconnu : " + f.at("role").get<std::string>());
    file.role = *role;
    file.before = state_from_json(f.at("before"));
    file.after = state_from_json(f.at("after"));
    if (f.contains("copy")) file.copy = checked_copy_name(f.at("copy").get<std::string>());
    // A legacy journal must name a copy for each file that existed before. The newer format may
    // leave it out, since before_write keeps a copy only when asked.
    if (legacy && file.before.present && file.copy.empty())
        throw bad("copie invalide pour " + path_to_utf8(file.path));
    if (f.contains("lists")) {
        if (file.role != JournalRole::index) throw bad("modifications d'index sur un fichier qui n'en est pas un");
        for (const auto& l : f.at("lists")) {
            ListChange change;
            change.list = l.at("list").get<std::string>();
            if (change.list != "fixed" && change.list != "animated") throw bad("liste inconnue : " + change.list);
            for (const auto& r : l.at("removed")) {
                // A removed entry is a pair [position in the list, entry], so that it can be put
                // back where it was.
                if (!r.is_array() || r.size() != 2 || !r[1].is_object()) throw bad("entrée retirée invalide");
                change.removed.emplace_back(r[0].get<std::size_t>(), r[1]);
            }
            for (const auto& a : l.at("added")) {
                if (!a.is_object()) throw bad("entrée ajoutée invalide");
                change.added.push_back(a);
            }
            file.lists.push_back(std::move(change));
        }
    }
    if (f.contains("names_lines")) {
        if (file.role != JournalRole::names_file) throw bad("lignes de noms sur un fichier qui n'en est pas un");
        for (const auto& line : f.at("names_lines")) file.names_lines.push_back(line.get<std::string>());
    }
    file.rebuildable = f.value("rebuildable", false);
    return file;
}

void read_header(JournalRun& run, const ojson& j) {
    run.seq = j.at("seq").get<int>();
    run.run_id = j.at("run_id").get<std::string>();
    run.time = j.at("time").get<std::string>();
    run.mode = j.at("mode").get<std::string>();
}

// The legacy format is one JSON document without a closing line, so a legacy run that parses
// counts as done.
JournalRun legacy_run(const ojson& j) {
    JournalRun run;
    run.legacy = true;
    run.done = true;
    read_header(run, j);
    run.undo_started = j.value("undo_started", false);
    for (const auto& f : j.at("files")) run.files.push_back(file_from_json(f, true));
    return run;
}

// "<6 digits>-…": the sequence number, or -1.
int seq_of_name(const std::string& stem) {
    // "000042-20300101T000000Z" gives 42. "00042-x" gives -1: parsing stops at the dash after five
    // digits, not at the sixth character.
    int seq = 0;
    const auto r = std::from_chars(stem.data(), stem.data() + std::min<std::size_t>(stem.size(), 6), seq);
    return r.ec == std::errc() && r.ptr == stem.data() + 6 && stem.size() > 6 && stem[6] == '-' ? seq : -1;
}

struct JournalName {
    int seq;
    std::string run_id;
    bool legacy;
};

// The journal files of the place, oldest first.
std::vector<JournalName> journal_names(const JournalPlace& place) {
    std::vector<JournalName> found;
    std::error_code ec;
    // symlink_status does not follow links, so a journal folder that is itself a link counts as no
    // folder, and the list is empty, as it is when the folder is missing.
    if (!fs::is_directory(fs::symlink_status(place.folder(), ec))) return found;
    for (auto it = fs::directory_iterator(place.folder(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path p = it->path();
        const std::string ext = p.extension().string();
        // The folder also holds the "dropped" note, the ".damaged" notes and the run folders with
        // their copies; none of them has a journal's extension.
        if (ext != JOURNAL_EXTENSION && ext != LEGACY_EXTENSION) continue;
        const std::string stem = p.stem().string();
        if (const int seq = seq_of_name(stem); seq >= 0) found.push_back({seq, stem, ext == LEGACY_EXTENSION});
    }
    std::sort(found.begin(), found.end(), [](const JournalName& a, const JournalName& b) { return a.seq < b.seq; });
    return found;
}

fs::path journal_path(const JournalPlace& place, const std::string& run_id, bool legacy) {
    return place.folder() / (run_id + std::string(legacy ? LEGACY_EXTENSION : JOURNAL_EXTENSION));
}

ojson summary_json(const JournalRun& run) {
    // What the run did, in plain lists for whoever reads the journal.
    ojson added = ojson::array(), replaced = ojson::array(), indexes = ojson::array(), names = ojson::array(),
          backups = ojson::array();
    for (const auto& f : run.files) {
        const std::string p = path_to_utf8(f.path.generic_string());
        switch (f.role) {
            case JournalRole::icon:
            // "Before" is the state ahead of the run's first write, so a new icon written twice in
            // one run is still listed as added.
            case JournalRole::still: (f.before.present ? replaced : added).push_back(p); break;
            case JournalRole::index: indexes.push_back(p); break;
            case JournalRole::names_file: names.push_back(p); break;
            case JournalRole::backup: backups.push_back(p); break;
        }
    }
    return ojson{{"icons_added", added},
                 {"icons_replaced", replaced},
                 {"indexes_changed", indexes},
                 {"names_file_changed", names},
                 {"backups_made", backups}};
}

}  // namespace

// A setting that is missing or not an integer gives the default, whereas an integer out of range
// is clamped to the nearest bound.
int journal_runs_kept() {
    const ojson settings = load_settings();
    const auto it = settings.is_object() ? settings.find(std::string(JOURNAL_RUNS_KEPT_KEY)) : settings.end();
    if (!settings.is_object() || it == settings.end() || !it->is_number_integer()) return JOURNAL_RUNS_KEPT_DEFAULT;
    return static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), JOURNAL_RUNS_KEPT_MIN, JOURNAL_RUNS_KEPT_MAX));
}

// The official library tells its icons folder from the Castrelle root above it; the personal
// library uses one folder for both. Paths in a journal are relative to the place's base.
JournalPlace official_journal_place(const fs::path& castrelle_root) { return {castrelle_root / "icons", castrelle_root}; }

JournalPlace personal_journal_place() {
    const fs::path library = user_icons_root();
    return {library, library};
}

// These words are stored in the journals, so changing one makes the existing journals that contain
// it unreadable.
std::string_view role_name(JournalRole role) {
    switch (role) {
        case JournalRole::icon: return "icon";
        case JournalRole::still: return "still";
        case JournalRole::index: return "index";
        case JournalRole::names_file: return "names_file";
        case JournalRole::backup: break;
    }
    return "backup";
}

// An index or the names file may be a link as long as it leads inside the library. For icons,
// stills and backups a link as the last component is refused.
FinalLink link_rule(JournalRole role) {
    return role == JournalRole::index || role == JournalRole::names_file ? FinalLink::inside_only : FinalLink::refuse;
}

// Each byte becomes two lower-case digits, high half first (0xAF gives "af"), 64 characters in
// all. The context is freed on each way out, including the throw.
std::string sha256_hex(std::string_view bytes) {
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        throw std::runtime_error("SHA-256 indisponible");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += HEX[digest[i] >> 4];
        out += HEX[digest[i] & 15];
    }
    return out;
}

FileState bytes_state(std::string_view bytes, std::int64_t mtime_ns) { return {true, bytes.size(), sha256_hex(bytes), mtime_ns}; }

// A missing file gives the default, absent state, while anything that exists without being a
// regular file throws. The contents are read whole to be hashed, up to the picture size limit.
FileState file_state(const ConfinedTree& tree, const fs::path& file, JournalRole role) {
    const TreeFileInfo info = tree.info(file, link_rule(role));
    if (!info.present) return {};
    if (!info.regular) throw std::runtime_error(path_to_utf8(file) + " n'est pas un fichier");
    const std::string bytes = tree.read(file, link_rule(role), MAX_PICTURE_FILE_BYTES);
    // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
    return bytes_state(bytes, std::int64_t(info.mtime.tv_sec) * 1'000'000'000 + info.mtime.tv_nsec);
}

// The pointer leads into `files` and is lost when that vector grows. Paths are compared as
// written, without looking at the disk.
const JournalFile* JournalRun::find(const fs::path& path) const {
    for (const auto& f : files)
        if (f.path == path) return &f;
    return nullptr;
}

// The first line must be the header. Later lines add files, close the run or switch the undo mark,
// and are applied in order, so the last undo line decides.
JournalRun parse_journal(std::string_view text, bool legacy) {
    if (legacy) return legacy_run(parse_json_lossless(text));
    JournalRun run;
    bool header = false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // A line without its end was torn by a kill: it announced a change
        // that was never made.
        if (end == std::string_view::npos) break;
        const ojson j = parse_json_lossless(text.substr(start, end - start));
        start = end + 1;
        if (!j.is_object()) throw bad("ligne du journal invalide");
        if (!header) {
            if (j.value("journal", 0) != 2) throw bad("format de journal inconnu");
            read_header(run, j);
            header = true;
        } else if (j.contains("file")) {
            // The closing line ends the list of files; only undo lines have a place after it.
            if (run.done) throw bad("fichier noté après la fin de l'intégration");
            JournalFile file = file_from_json(j.at("file"), false);
            auto same = std::find_if(run.files.begin(), run.files.end(), [&](const JournalFile& f) { return f.path == file.path; });
            // A repeated path means the file was written again. Only its "after" is taken: the
            // first line holds the state from before the run, and the copy that goes with it.
            if (same != run.files.end())
                same->after = file.after;
            else
                run.files.push_back(std::move(file));
        } else if (j.contains("done")) {
            run.done = true;
        } else if (j.value("undo", std::string()) == "started") {
            run.undo_started = true;
        } else if (j.value("undo", std::string()) == "abandoned") {
            run.undo_started = false;
        } else {
            throw bad("ligne du journal inconnue");
        }
    }
    if (!header) throw bad("journal vide");
    return run;
}

// One unreadable journal does not stop the others from loading. It stays in the list with
// `damaged` set, so callers see that a run stands at that place in the order.
std::vector<JournalRun> load_journals(const JournalPlace& place) {
    std::vector<JournalRun> runs;
    for (const JournalName& name : journal_names(place)) {
        const fs::path p = journal_path(place, name.run_id, name.legacy);
        JournalRun run;
        try {
            const std::string text = read_file_bytes(p, MAX_JSON_FILE_BYTES);
            if (!name.legacy && text.find('\n') == std::string::npos) {
                // Killed while its first line was written: nothing was changed yet.
                run.run_id = name.run_id;
                run.seq = name.seq;
                runs.push_back(std::move(run));
                continue;
            }
            run = parse_journal(text, name.legacy);
            // The id leads to the run's folder and copies. A journal whose header disagrees with
            // its file name could therefore be matched with another run's copies.
            if (run.run_id != name.run_id) throw bad("identifiant " + run.run_id + " différent du nom");
        } catch (const std::exception& ex) {
            // Starting from an empty run drops whatever was parsed before the failure.
            run = JournalRun{};
            run.run_id = name.run_id;
            run.legacy = name.legacy;
            run.damaged = "journal illisible (" + path_to_utf8(p) + ") : " + ex.what();
        }
        run.seq = name.seq;
        if (run.damaged.empty()) {
            std::error_code ec;
            const fs::path note = place.folder() / (name.run_id + ".damaged");
            // The note outlives the runs that came after. Without it, a journal judged by its
            // position would look like a plain unfinished run once the newer ones were removed.
            if (fs::exists(fs::symlink_status(note, ec))) run.damaged = "journal endommagé (" + path_to_utf8(p) + ")";
        }
        runs.push_back(std::move(run));
    }
    // Every run starts by finishing the one before: only the newest journal
    // can be unfinished, an older one was cut short by something else.
    for (std::size_t i = 0; i + 1 < runs.size(); ++i)
        if (runs[i].damaged.empty() && (!runs[i].done || runs[i].undo_started)) {
            runs[i].damaged = "journal incomplet (" + path_to_utf8(journal_file(place, runs[i])) + ")";
            // Set only for damage deduced from the order of the runs, which is what
            // note_damaged_journals has to save; an unreadable journal shows its damage at each
            // reading.
            runs[i].damaged_by_place = true;
        }
    return runs;
}

// Saves the judgement load_journals made from a journal's position, because that position can
// change. A note that cannot be written does not stop the caller.
void note_damaged_journals(const ConfinedTree& tree, const JournalPlace& place, const std::vector<JournalRun>& runs) {
    for (const JournalRun& run : runs)
        if (run.damaged_by_place) {
            try {
                tree.write(place.folder() / (run.run_id + ".damaged"), run.damaged + "\n", FinalLink::refuse);
            } catch (const std::exception&) {
                // Said again by the next reader.
            }
        }
}

fs::path journal_file(const JournalPlace& place, const JournalRun& run) { return journal_path(place, run.run_id, run.legacy); }
fs::path run_folder(const JournalPlace& place, const std::string& run_id) { return place.folder() / run_id; }

// Needs a file whose `copy` is set: with an empty name the result would be the run's folder
// itself.
fs::path kept_copy(const JournalPlace& place, const JournalRun& run, const JournalFile& file) {
    return run_folder(place, run.run_id) / utf8_to_path(file.copy);
}

// Uses only the run's id and its legacy flag, so a run built from a file name alone is enough, as
// in drop_oldest_runs.
void remove_journal(const JournalPlace& place, const JournalRun& run) {
    const ConfinedTree tree(place.library);
    // The copies first: a journal left without them after a kill could not be undone anyway.
    std::error_code ec;
    const fs::path folder = run_folder(place, run.run_id);
    if (fs::is_directory(fs::symlink_status(folder, ec))) {
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            tree.remove(it->path());
        tree.remove(folder / "undo-keep");
        // fs::remove takes only an empty folder. With an error code it does not throw, so a folder
        // that stays behind does not keep the journal file from being removed.
        fs::remove(folder, ec);
    }
    tree.remove(journal_file(place, run));
    // The note goes last: if the run were killed between the two removals with the note gone
    // first, the journal would remain without its damage mark.
    tree.remove(place.folder() / (run.run_id + ".damaged"));
}

// The final newline marks the line as complete, since parse_journal ignores a last line without
// one. The path is always that of a ".jsonl" journal, so this must not be used for a legacy run.
void append_journal_line(const ConfinedTree& tree, const JournalPlace& place, const JournalRun& run, const ojson& line,
                         Durability durability) {
    tree.append(journal_path(place, run.run_id, false), dump_json_lossless(line) + "\n", durability);
}

void drop_oldest_runs(const ConfinedTree& tree, const JournalPlace& place, int keep) {
    const std::vector<JournalName> names = journal_names(place);
    // Besides ending early, this keeps the unsigned subtraction below from wrapping round when
    // there are fewer runs than `keep`.
    if (names.size() <= static_cast<std::size_t>(keep)) return;
    const std::size_t drop = names.size() - static_cast<std::size_t>(keep);
    // With 12 runs and `keep` 10, `drop` is 2: names[1], the newest of the two, is noted and both
    // are removed. The note is written first, so its number is known even if the removal is cut
    // short.
    tree.write(place.folder() / std::string(DROPPED_NOTE), names[drop - 1].run_id + "\n", FinalLink::refuse);
    for (std::size_t i = 0; i < drop; ++i) {
        JournalRun run;
        run.run_id = names[i].run_id;
        run.legacy = names[i].legacy;
        remove_journal(place, run);
    }
}

// A missing, unreadable or malformed note gives nothing. The constructor takes a sequence number
// from this text, so only text that holds one is returned.
std::optional<std::string> last_dropped_run(const JournalPlace& place) {
    try {
        std::string text = read_file_bytes(place.folder() / std::string(DROPPED_NOTE), 4096);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        if (seq_of_name(text) >= 0) return text;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Optional keys are left out when empty, and file_from_json tests for them before reading. The two
// functions have to change together.
ojson file_line(const JournalFile& f) {
    ojson e = ojson::object();
    e["path"] = path_to_utf8(f.path.generic_string());
    e["role"] = role_name(f.role);
    e["before"] = state_json(f.before, true);
    e["after"] = state_json(f.after, false);
    if (!f.copy.empty()) e["copy"] = f.copy;
    if (!f.lists.empty()) {
        ojson lists = ojson::array();
        for (const auto& l : f.lists) {
            ojson removed = ojson::array();
            for (const auto& [at, entry] : l.removed) removed.push_back(ojson::array({at, entry}));
            lists.push_back(ojson{{"list", l.list}, {"removed", removed}, {"added", l.added}});
        }
        e["lists"] = std::move(lists);
    }
    if (!f.names_lines.empty()) e["names_lines"] = f.names_lines;
    if (f.rebuildable) e["rebuildable"] = true;
    return ojson{{"file", e}};
}

// The new number is one above the larger of the newest journal's and the last dropped run's. With
// the last dropped run at 3 and no journal left, the next run is 4, not 1.
IntegrationJournal::IntegrationJournal(const ConfinedTree& tree, JournalPlace place, std::string mode)
    : tree_(tree), place_(std::move(place)) {
    const std::vector<JournalName> names = journal_names(place_);
    int last = names.empty() ? 0 : names.back().seq;
    // Numbers keep growing past the runs the bound dropped and the ones undone.
    if (const auto dropped = last_dropped_run(place_)) last = std::max(last, seq_of_name(*dropped));
    const auto [iso, compact] = utc_now_texts();
    char seq[16];
    // Six digits with leading zeros are what seq_of_name expects; a shorter number would hide the
    // journal from journal_names.
    std::snprintf(seq, sizeof seq, "%06d", last + 1);
    run_.seq = last + 1;
    run_.run_id = std::string(seq) + "-" + compact;
    run_.time = iso;
    run_.mode = std::move(mode);
    // The header is on disk before the caller can note or write a file, which is why a failure
    // here can say that nothing was modified.
    try {
        tree_.make_folders(place_.folder());
        append_journal_line(tree_, place_, run_,
                            ojson{{"journal", 2}, {"run_id", run_.run_id}, {"seq", run_.seq}, {"time", run_.time}, {"mode", run_.mode}},
                            Durability::synced);
    } catch (const std::exception& e) {
        throw JournalWriteError(std::string("Journal d'annulation impossible à écrire, rien n'a été modifié : ") + e.what());
    }
}

// Has to be called before the file is written, because the old state and the copy are taken from
// the disk. The returned reference is valid only until the next call, which may move the vector's
// elements.
const JournalFile& IntegrationJournal::before_write(JournalFile noted, bool keep_copy,
                                                   const std::optional<FileState>& known_before) {
    // Written twice in one run (two records of one id): the first state
    // before and the last after are what an undo needs.
    for (auto& f : run_.files)
        if (f.path == noted.path) {
            // `before`, `copy` and the noted index or names changes stay those of the first call;
            // the appended line repeats them with the new "after".
            f.after = noted.after;
            try {
                append_journal_line(tree_, place_, run_, file_line(f), Durability::fast);
            } catch (const std::exception& e) {
                throw JournalWriteError(std::string("Journal d'annulation impossible à écrire : ") + e.what());
            }
            return f;
        }
    try {
        const fs::path file = place_.base / noted.path;
        // A caller that already knows the old state passes it in, which saves reading and hashing
        // the file again.
        noted.before = known_before ? *known_before : file_state(tree_, file, noted.role);
        if (keep_copy && noted.before.present) {
            // The count of files noted so far keeps equal names apart: two files called "home.png"
            // from different folders become, say, "3-home.png" and "4-home.png".
            noted.copy = std::to_string(run_.files.size()) + "-" + path_to_utf8(noted.path.filename());
            tree_.make_folders(run_folder(place_, run_.run_id));
            // Every write replaces a file by renaming a new one over it, so a
            // second name for the old one keeps it, bytes and time, for free.
            tree_.link_or_copy(tree_.real_location(file, link_rule(noted.role)), kept_copy(place_, run_, noted));
        }
        // Icons can be copied again; the lines of the files every later undo relies on reach the disk.
        const bool icon = noted.role == JournalRole::icon || noted.role == JournalRole::still;
        // The line follows the copy, so a copy that could not be made leaves no line naming it.
        // The throw also comes before the caller's write, so no file is changed without a note.
        append_journal_line(tree_, place_, run_, file_line(noted), icon ? Durability::fast : Durability::synced);
    } catch (const std::exception& e) {
        throw JournalWriteError(std::string("Journal d'annulation impossible à écrire : ") + e.what());
    }
    // Added only once the line is written, so a failed note does not count as a file of the run.
    run_.files.push_back(std::move(noted));
    return run_.files.back();
}

// Call it after the run's last write. A run that noted no file removes its journal and returns
// false, so there is nothing to undo.
bool IntegrationJournal::commit(int keep) {
    if (run_.files.empty()) {
        remove_journal(place_, run_);
        return false;
    }
    // The closing line carries the summary too. It must not gain a "file" key, which parse_journal
    // tests before "done".
    ojson done = summary_json(run_);
    done["done"] = true;
    // Until this line is on disk the run counts as unfinished, hence the synced write.
    append_journal_line(tree_, place_, run_, done, Durability::synced);
    run_.done = true;
    // Older runs are given up only once this one is closed. The run just closed is counted in
    // `keep`.
    drop_oldest_runs(tree_, place_, keep);
    return true;
}

}  // namespace elvarin
