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
#include "platform/json_format.h"
#include "platform/path_text.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {

constexpr JournalRole ROLES[] = {JournalRole::icon, JournalRole::still, JournalRole::index, JournalRole::names_file,
                                 JournalRole::backup};


// "YYYY-MM-DDTHH:MM:SSZ" and "YYYYMMDDTHHMMSSZ" of the same instant.
std::pair<std::string, std::string> utc_now_texts() {
    const std::tm tm = utc_calendar_time(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()));
    char iso[32], compact[32];
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::strftime(compact, sizeof compact, "%Y%m%dT%H%M%SZ", &tm);
    return {iso, compact};
}

ojson state_json(const FileState& s) {
    if (!s.present) return nullptr;
    return ojson{{"size", s.size}, {"sha256", s.sha256}};
}

FileState state_from_json(const ojson& j) {
    FileState s;
    if (j.is_null()) return s;
    s.present = true;
    s.size = j.at("size").get<std::uintmax_t>();
    s.sha256 = j.at("sha256").get<std::string>();
    return s;
}

std::optional<JournalRole> role_from_name(std::string_view name) {
    for (JournalRole r : ROLES)
        if (role_name(r) == name) return r;
    return std::nullopt;
}

// A relative path that stays inside the place: a journal edited by hand
// must not make undo write elsewhere.
fs::path checked_relative(const std::string& text) {
    const fs::path p = utf8_to_path(text);
    if (p.empty() || p.is_absolute() || p.has_root_name())
        throw std::runtime_error("chemin hors de la bibliothèque : " + text);
    for (const auto& part : p)
        if (part == "..") throw std::runtime_error("chemin hors de la bibliothèque : " + text);
    return p;
}

JournalRun run_from_json(const ojson& j) {
    JournalRun run;
    run.seq = j.at("seq").get<int>();
    run.run_id = j.at("run_id").get<std::string>();
    run.time = j.at("time").get<std::string>();
    run.mode = j.at("mode").get<std::string>();
    run.undo_started = j.value("undo_started", false);
    for (const auto& f : j.at("files")) {
        JournalFile file;
        file.path = checked_relative(f.at("path").get<std::string>());
        const auto role = role_from_name(f.at("role").get<std::string>());
        if (!role) throw std::runtime_error("rôle inconnu : " + f.at("role").get<std::string>());
        file.role = *role;
        file.before = state_from_json(f.at("before"));
        file.after = state_from_json(f.at("after"));
        file.copy = f.value("copy", std::string());
        if (file.before.present && (file.copy.empty() || file.copy.find_first_of("/\\") != std::string::npos ||
                                    file.copy == ".."))
            throw std::runtime_error("copie invalide pour " + path_to_utf8(file.path));
        run.files.push_back(std::move(file));
    }
    return run;
}

ojson run_to_json(const JournalRun& run) {
    ojson j = ojson::object();
    j["run_id"] = run.run_id;
    j["seq"] = run.seq;
    j["time"] = run.time;
    j["mode"] = run.mode;
    if (run.undo_started) j["undo_started"] = true;
    // What the run did, in plain lists for whoever reads the journal.
    ojson added = ojson::array(), replaced = ojson::array(), indexes = ojson::array(), names = ojson::array(),
          backups = ojson::array();
    for (const auto& f : run.files) {
        const std::string p = f.path.generic_string();
        switch (f.role) {
            case JournalRole::icon:
            case JournalRole::still: (f.before.present ? replaced : added).push_back(p); break;
            case JournalRole::index: indexes.push_back(p); break;
            case JournalRole::names_file: names.push_back(p); break;
            case JournalRole::backup: backups.push_back(p); break;
        }
    }
    j["icons_added"] = added;
    j["icons_replaced"] = replaced;
    j["indexes_changed"] = indexes;
    j["names_file_changed"] = names;
    j["backups_made"] = backups;
    ojson files = ojson::array();
    for (const auto& f : run.files) {
        ojson e = ojson::object();
        e["path"] = f.path.generic_string();
        e["role"] = role_name(f.role);
        e["before"] = state_json(f.before);
        e["after"] = state_json(f.after);
        if (!f.copy.empty()) e["copy"] = f.copy;
        files.push_back(std::move(e));
    }
    j["files"] = std::move(files);
    return j;
}

int seq_of_name(const std::string& stem) {
    int seq = 0;
    const auto r = std::from_chars(stem.data(), stem.data() + std::min<std::size_t>(stem.size(), 6), seq);
    return r.ec == std::errc() && r.ptr == stem.data() + 6 && stem.size() > 6 && stem[6] == '-' ? seq : -1;
}

bool same_time(const fs::path& a, const fs::path& b) {
    std::error_code ea, eb;
    return fs::last_write_time(a, ea) == fs::last_write_time(b, eb) && !ea && !eb;
}

// The run ids of the journal files, oldest first.
std::vector<std::string> journal_ids(const JournalPlace& place) {
    std::vector<std::pair<int, std::string>> found;
    std::error_code ec;
    if (fs::is_directory(place.folder(), ec))
        for (const auto& e : fs::directory_iterator(place.folder(), ec)) {
            const std::string stem = e.path().stem().string();
            if (e.path().extension() == ".json" && seq_of_name(stem) >= 0) found.emplace_back(seq_of_name(stem), stem);
        }
    std::sort(found.begin(), found.end());
    std::vector<std::string> ids;
    for (auto& f : found) ids.push_back(std::move(f.second));
    return ids;
}

void remove_run(const JournalPlace& place, const std::string& run_id) {
    std::error_code ec;
    fs::remove(journal_file(place, run_id), ec);
    fs::remove_all(run_folder(place, run_id), ec);
}

}  // namespace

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

JournalPlace official_journal_place(const fs::path& castrelle_root) { return {castrelle_root / "icons", castrelle_root}; }

JournalPlace personal_journal_place() {
    const fs::path library = user_icons_root();
    return {library, library};
}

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

FileState file_state(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    if (ec || !fs::exists(st)) return {};
    if (!fs::is_regular_file(fs::status(file, ec)))
        throw std::runtime_error(path_to_utf8(file) + " n'est pas un fichier");
    const std::string bytes = read_file_bytes(file);
    return {true, bytes.size(), sha256_hex(bytes)};
}

fs::path journal_file(const JournalPlace& place, const std::string& run_id) { return place.folder() / (run_id + ".json"); }
fs::path run_folder(const JournalPlace& place, const std::string& run_id) { return place.folder() / run_id; }

fs::path kept_copy(const JournalPlace& place, const JournalRun& run, const JournalFile& file) {
    return run_folder(place, run.run_id) / utf8_to_path(file.copy);
}

std::vector<JournalRun> load_journals(const JournalPlace& place) {
    std::vector<JournalRun> runs;
    std::error_code ec;
    if (!fs::is_directory(place.folder(), ec)) return runs;
    for (const auto& e : fs::directory_iterator(place.folder(), ec)) {
        const fs::path p = e.path();
        if (p.extension() != ".json" || seq_of_name(p.stem().string()) < 0) continue;
        try {
            JournalRun run = run_from_json(ojson::parse(read_file_bytes(p)));
            if (run.run_id != p.stem().string()) throw std::runtime_error("identifiant " + run.run_id + " différent du nom");
            runs.push_back(std::move(run));
        } catch (const std::exception& ex) {
            throw std::runtime_error("Journal d'intégration illisible : " + path_to_utf8(p) + " : " + ex.what());
        }
    }
    if (ec) throw std::runtime_error("Journal d'intégration illisible : " + path_to_utf8(place.folder()) + " : " + ec.message());
    std::sort(runs.begin(), runs.end(), [](const JournalRun& a, const JournalRun& b) { return a.seq < b.seq; });
    return runs;
}

void write_journal(const JournalPlace& place, const JournalRun& run) {
    std::error_code ec;
    fs::create_directories(place.folder(), ec);
    write_file_atomic(journal_file(place, run.run_id), run_to_json(run).dump(2) + "\n");
}

IntegrationJournal::IntegrationJournal(JournalPlace place, std::string mode) : place_(std::move(place)) {
    const std::vector<std::string> ids = journal_ids(place_);
    const int last = ids.empty() ? 0 : seq_of_name(ids.back());
    const auto [iso, compact] = utc_now_texts();
    char seq[16];
    std::snprintf(seq, sizeof seq, "%06d", last + 1);
    run_.seq = last + 1;
    run_.run_id = std::string(seq) + "-" + compact;
    run_.time = iso;
    run_.mode = std::move(mode);
}

IntegrationJournal::~IntegrationJournal() {
    if (committed_ || run_.files.empty()) return;
    try {
        commit();
    } catch (...) {
        // The run's own error is the one its caller reports.
    }
}

void IntegrationJournal::before_write(const fs::path& file, JournalRole role) {
    const fs::path relative = file.lexically_relative(place_.base);
    if (!noted_.insert(relative).second) return;
    JournalFile noted;
    noted.path = relative;
    noted.role = role;
    try {
        noted.before = file_state(file);
        if (noted.before.present) {
            noted.copy = std::to_string(run_.files.size()) + "-" + path_to_utf8(file.filename());
            std::error_code ec;
            fs::create_directories(run_folder(place_, run_.run_id), ec);
            // Every write replaces a file by renaming a new one over it, so a
            // second name for the old one keeps it, bytes and time, for free.
            // A copy where links cannot be made (another volume, FAT).
            const fs::path kept = kept_copy(place_, run_, noted);
            fs::create_hard_link(file, kept, ec);
            if (ec) copy_file_with_mtime(file, kept);
        }
    } catch (const std::exception& e) {
        noted_.erase(relative);
        throw std::runtime_error(std::string("Sauvegarde impossible : ") + e.what());
    }
    run_.files.push_back(std::move(noted));
}

void IntegrationJournal::before_rewrite(const fs::path& file, JournalRole role) {
    before_write(file, role);
    fs::path bak = file;
    bak += ".bak";
    before_write(bak, JournalRole::backup);
}

bool IntegrationJournal::commit() {
    committed_ = true;
    std::vector<JournalFile> changed;
    for (auto& f : run_.files) {
        f.after = file_state(place_.base / f.path);
        // Rewritten with the same bytes still changes the file's time, which undo gives back too.
        if (f.after == f.before && (!f.before.present || same_time(place_.base / f.path, kept_copy(place_, run_, f)))) {
            std::error_code ec;
            if (!f.copy.empty()) fs::remove(kept_copy(place_, run_, f), ec);
            continue;
        }
        changed.push_back(f);
    }
    run_.files = std::move(changed);
    if (run_.files.empty()) {
        std::error_code ec;
        fs::remove_all(run_folder(place_, run_.run_id), ec);
        return false;
    }
    write_journal(place_, run_);
    // The oldest runs go: they can only be undone after every later one,
    // and their copies would grow without end.
    // Their names order them; the journals themselves need not be read.
    const std::vector<std::string> ids = journal_ids(place_);
    for (std::size_t i = 0; i + JOURNALS_KEPT < ids.size(); ++i) remove_run(place_, ids[i]);
    return true;
}

}  // namespace elvarin
