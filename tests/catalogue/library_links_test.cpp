// Links planted in a library, and journals crafted by someone who can write
// into it, never make a run or an undo read or write outside the library:
// whoever owns the file the link points at (another user, root).
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <unistd.h>

#include "catalogue/castrelle_root.h"
#include "catalogue/castrelle_writer.h"
#include "catalogue/integration_journal.h"
#include "catalogue/integration_undo.h"
#include "catalogue/names_file.h"
#include "catalogue_fixture.h"
#include "platform/json_format.h"

namespace elvarin {
namespace {

using namespace testing;

constexpr const char* OUTSIDE_TEXT = "ssh-ed25519 AAAAC3 admin@host\n";
constexpr const char* NAMES_TEXT = "const ICON_NAME_I18N = {\r\n  \"Evil\": { en: \"ssh-ed25519 attacker\" },\r\n};\r\n";

// Every file under a folder with its bytes (links as their target text), but
// lock files, which hold nothing and stay by design.
std::map<std::string, std::string> contents(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string key = it->path().lexically_relative(dir).generic_string();
        if (it->path().extension() == ".lock") continue;
        if (it->is_symlink())
            out[key] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file())
            out[key] = read_file(it->path());
    }
    return out;
}

// Who owns the outside files: as CI runs the tests (root), another user and root.
std::vector<std::pair<const char*, uid_t>> outside_owners() {
    if (::geteuid() != 0) return {{"the user", ::geteuid()}};
    return {{"another user", 65534}, {"root", 0}};
}

struct Attacked {
    TempDir dir;
    fs::path root() const { return dir / "01-Castrelle"; }
    fs::path icons() const { return root() / "icons"; }
    fs::path outside() const { return dir / "outside"; }
    fs::path secret() const { return outside() / "authorized_keys"; }
    Attacked(uid_t owner) {
        fs::create_directories(icons() / "navigation");
        fs::create_directories(icons() / "animated");
        fs::create_directories(root() / "js");
        write_file(icons() / "index.json", R"([{"id": "classic_t_f_black", "file": "navigation/classic_t_f_black.png"}])");
        write_file(names_file_path(root()), NAMES_TEXT);
        fs::create_directories(outside());
        write_file(secret(), OUTSIDE_TEXT);
        write_file(outside() / "index.json", "[]");
        write_file(outside() / "icon-names-i18n.js", NAMES_TEXT);
        for (const auto& e : fs::directory_iterator(outside()))
            if (::lchown(e.path().c_str(), owner, owner) != 0) { /* not root: the files stay the user's */ }
    }
};

struct PlantedLink {
    const char* name;
    bool personal;
    std::function<void(const Attacked&)> plant;
};

TEST(LibraryLinks, NoRunWritesThroughALinkPlantedInTheLibrary) {
    const std::vector<PlantedLink> cases = {
        {"names file backup", false,
         [](const Attacked& a) { fs::create_symlink(a.secret(), a.root() / "js" / "icon-names-i18n.js.bak"); }},
        {"index backup", false, [](const Attacked& a) { fs::create_symlink(a.secret(), a.icons() / "index.json.bak"); }},
        {"icon replaced under overwrite", false,
         [](const Attacked& a) { fs::create_symlink(a.secret(), a.icons() / "navigation" / "classic_t_f_black.png"); }},
        {"icon folder", false,
         [](const Attacked& a) {
             fs::remove(a.icons() / "navigation");
             fs::create_directory_symlink(a.outside(), a.icons() / "navigation");
         }},
        {"index itself", false,
         [](const Attacked& a) {
             fs::remove(a.icons() / "index.json");
             fs::create_symlink(a.outside() / "index.json", a.icons() / "index.json");
         }},
        {"names file itself", false,
         [](const Attacked& a) {
             fs::remove(names_file_path(a.root()));
             fs::create_symlink(a.outside() / "icon-names-i18n.js", names_file_path(a.root()));
         }},
        {"journal folder", false,
         [](const Attacked& a) { fs::create_directory_symlink(a.outside(), a.icons() / JOURNAL_FOLDER); }},
        {"personal index backup", true,
         [](const Attacked& a) {
             fs::create_directories(user_icons_root());
             fs::create_symlink(a.secret(), user_icons_root() / "user_icons_index.json.bak");
             write_file(user_icons_root() / "user_icons_index.json", R"({"fixed": [], "animated": []})");
         }},
    };
    const ConceptNames names{{"fr", "Clé"}, {"en", "Key"}, {"es", "Llave"}, {"it", "Chiave"}, {"de", "Schlüssel"}};
    for (const auto& [owner_name, owner] : outside_owners())
        for (const PlantedLink& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", outside file owned by " + owner_name);
            ScopedAppData appdata;
            Attacked a(owner);
            c.plant(a);
            const auto outside_before = contents(a.outside());
            Sources src;
            std::string failure;
            IntegrationResult r;
            try {
                r = integrate_records({src.fixed("f", "noir"), src.fixed("g", "noir")},
                                      c.personal ? IntegrationMode::user : IntegrationMode::admin, "P", "t", a.root(),
                                      [](const std::string&) { return OverwritePolicy::overwrite; }, nullptr, names);
            } catch (const std::exception& e) {
                failure = e.what();
            }
            EXPECT_EQ(contents(a.outside()), outside_before);
            // Refused with a clear word: the run as a whole, or the record or names file concerned.
            std::string said = failure;
            for (const auto& e : r.errors) said += e + "\n";
            EXPECT_NE(said.find("lien symbolique"), std::string::npos) << said;
        }
}

// ---- crafted journals ---------------------------------------------------

struct CraftedLibrary {
    ScopedAppData appdata;
    TempDir outside_dir;
    JournalPlace place = personal_journal_place();
    fs::path outside() const { return outside_dir.path(); }
    fs::path secret() const { return outside() / "authorized_keys"; }
    fs::path copies() const { return run_folder(place, "000001-20270104T101500Z"); }
    explicit CraftedLibrary(uid_t owner) {
        fs::create_directories(place.library / "fixed");
        write_file(secret(), OUTSIDE_TEXT);
        if (::lchown(secret().c_str(), owner, owner) != 0) { /* not root */ }
        fs::create_directories(copies());
    }
    // A finished run's journal naming one file.
    void journal(const ojson& file) const {
        const ojson header{{"journal", 2}, {"run_id", "000001-20270104T101500Z"}, {"seq", 1},
                           {"time", "2027-01-04T10:15:00Z"}, {"mode", "user"}};
        write_file(place.folder() / "000001-20270104T101500Z.jsonl",
                   header.dump() + "\n" + ojson{{"file", file}}.dump() + "\n" + R"({"done":true})" + "\n");
    }
};

ojson state(const std::string& bytes) { return {{"size", bytes.size()}, {"sha256", sha256_hex(bytes)}}; }

struct CraftedJournal {
    const char* name;
    std::function<ojson(const CraftedLibrary&)> craft;
};

TEST(LibraryLinks, UndoRefusesAJournalThatReachesOutsideTheLibrary) {
    const std::vector<CraftedJournal> cases = {
        {"icon linked to an outside file",
         [](const CraftedLibrary& l) {
             fs::create_symlink(l.secret(), l.place.library / "fixed" / "evil.png");
             write_file(l.copies() / "0-evil.png", "attacker's key");
             return ojson{{"path", "fixed/evil.png"}, {"role", "icon"}, {"before", state("attacker's key")},
                          {"after", state(OUTSIDE_TEXT)}, {"copy", "0-evil.png"}};
         }},
        {"folder linked to an outside folder",
         [](const CraftedLibrary& l) {
             fs::create_directory_symlink(l.outside(), l.place.library / "fixed" / "sub");
             return ojson{{"path", "fixed/sub/authorized_keys"}, {"role", "icon"}, {"before", nullptr},
                          {"after", state(OUTSIDE_TEXT)}};
         }},
        {"kept copy linked to a secret",
         [](const CraftedLibrary& l) {
             write_file(l.place.library / "fixed" / "a.png", "mine");
             fs::create_symlink(l.secret(), l.copies() / "0-a.png");
             return ojson{{"path", "fixed/a.png"}, {"role", "icon"}, {"before", state(OUTSIDE_TEXT)},
                          {"after", state("mine")}, {"copy", "0-a.png"}};
         }},
        {"kept copy hard-linked to a secret",
         [](const CraftedLibrary& l) {
             write_file(l.place.library / "fixed" / "a.png", "mine");
             std::error_code ec;
             fs::create_hard_link(l.secret(), l.copies() / "0-a.png", ec);
             if (ec) fs::create_symlink(l.secret(), l.copies() / "0-a.png");  // another volume: the link case again
             return ojson{{"path", "fixed/a.png"}, {"role", "icon"}, {"before", state(OUTSIDE_TEXT)},
                          {"after", state("mine")}, {"copy", "0-a.png"}};
         }},
        {"absolute path",
         [](const CraftedLibrary& l) {
             return ojson{{"path", l.secret().string()}, {"role", "icon"}, {"before", nullptr}, {"after", state(OUTSIDE_TEXT)}};
         }},
        {"path climbing out",
         [](const CraftedLibrary& l) {
             return ojson{{"path", "../../" + l.secret().filename().string()}, {"role", "icon"}, {"before", nullptr},
                          {"after", state(OUTSIDE_TEXT)}};
         }},
    };
    for (const auto& [owner_name, owner] : outside_owners())
        for (const CraftedJournal& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", outside file owned by " + owner_name);
            CraftedLibrary lib(owner);
            lib.journal(c.craft(lib));
            const auto outside_before = contents(lib.outside());
            const auto library_before = contents(lib.place.library);
            try {
                undo_integration(lib.place);
                ADD_FAILURE() << "undone";
            } catch (const std::runtime_error& e) {
                const std::string what = e.what();
                EXPECT_TRUE(what.find("refus") != std::string::npos || what.find("bibliothèque") != std::string::npos) << what;
            }
            EXPECT_EQ(contents(lib.outside()), outside_before);
            EXPECT_EQ(contents(lib.place.library), library_before);
        }
}

}  // namespace
}  // namespace elvarin
