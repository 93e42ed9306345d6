#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/debug_log.h"
#include "catalogue/castrelle_root.h"
#include "catalogue/root_trust.h"
#include "catalogue_fixture.h"
#include "platform/machine_id.h"
#include "platform/mounts.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;

// A folder only the running user may change, all the way up: the search
// takes catalogues found there. The temporary folder lies under /tmp, which
// every user may write to, so this one is made inside the build tree.
class TrustedDir {
public:
    TrustedDir() {
        const fs::path base = fs::path(ELVARIN_BINARY_DIR) / "trusted-test-roots";
        fs::create_directories(base);
        fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec);
        std::string tmpl = (base / "roots-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
        path_ = tmpl;
    }
    ~TrustedDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Skips a test whose fixture needs a trusted folder when the build tree
// itself is not one (a build folder that other users may write to).
#define SKIP_UNLESS_TRUSTED(t)                                                                      \
    if (const auto problem = root_trust_problem((t).dir.path()))                                    \
    GTEST_SKIP() << "the build tree is not a trusted place: " << root_problem_text(*problem, french_text)

// Four fake mount roots; installations are made inside them per test.
struct FakeRoots {
    TrustedDir dir;
    std::vector<std::string> roots;
    std::vector<std::string> lines;
    FakeRoots() {
        for (const char* r : {"root", "home", "vol1", "vol2"}) {
            fs::create_directories(dir / r);
            roots.push_back((dir / r).string());
        }
        set_debug_mode(true);
        // The sink holds a pointer to this object, so a FakeRoots must stay where it was built for
        // as long as the sink is set.
        set_debug_console_sink([this](const std::string& line, const std::string& level) {
            // Drops two leading parts that each end in "] " and keeps the message. With "[a] [b]
            // text" the first match is at 2, the second search starts at 4 and matches at 6, and
            // substr(8) gives "text".
            if (level == "INTEGRATION") lines.push_back(line.substr(line.find("] ", line.find("] ") + 2) + 2));
        });
    }
    // Detaches the sink while lines still exists, since a later log line would otherwise write
    // into a destroyed vector.
    ~FakeRoots() {
        set_debug_console_sink(nullptr);
        set_debug_mode(false);
    }
    // Builds the least that counts as a valid root, a regular icons/index.json file, and returns
    // the path in the form the resolver is expected to give back.
    std::string install(const std::string& rel) {
        const fs::path root = dir / rel;
        fs::create_directories(root / "icons");
        write_file(root / "icons" / "index.json", "[]");
        return root.string();
    }
    std::string at(const std::string& rel) const { return (dir / rel).string(); }
};

TEST(CastrelleRoot, ValidRootRule) {
    TempDir dir;
    EXPECT_FALSE(is_valid_castrelle_root(""));
    EXPECT_FALSE(is_valid_castrelle_root(dir.path().string()));
    fs::create_directories(dir / "icons" / "index.json");  // a folder, not the file
    EXPECT_FALSE(is_valid_castrelle_root(dir.path().string()));
    fs::remove(dir / "icons" / "index.json");
    write_file(dir / "icons" / "index.json", "[]");
    EXPECT_TRUE(is_valid_castrelle_root(dir.path().string()));
    // The explicit length 8 (3 + 1 + 4) keeps the NUL inside the string; without it the text would
    // end at "bad".
    EXPECT_FALSE(is_valid_castrelle_root(std::string("bad\0name", 8)));
}

TEST(CastrelleRoot, SavedRootStillValidComesBackNormalised) {
    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    t.install("vol1/Castrelle");
    fs::create_directories(t.dir / "vol1" / "x");
    EXPECT_EQ(resolve_castrelle_root("  " + t.at("vol1/./x/../Castrelle/") + " ", t.roots), t.at("vol1/Castrelle"));
    EXPECT_TRUE(t.lines.empty());
}

TEST(CastrelleRoot, SavedRootMovedToAnotherRoot) {
    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    const std::string moved = t.install("vol2/apps/01-Castrelle");
    t.install("home/01-Castrelle");  // would be found by the later steps
    EXPECT_EQ(resolve_castrelle_root(t.at("vol1/apps/01-Castrelle"), t.roots), moved);
    EXPECT_EQ(t.lines, (std::vector<std::string>{"Racine Castrelle retrouvée sur un autre lecteur : " + moved}));
}

// Like a drive letter whose drive is gone: the old volume is no longer
// mounted, so its folder is not a root, yet the rest of the path still counts.
TEST(CastrelleRoot, SavedRootOnAVolumeThatIsNoLongerMounted) {
    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    fs::create_directories(t.dir / "media" / "u");
    const std::string moved = t.install("media/u/NEW/Apps/Castrelle");
    std::vector<std::string> roots = t.roots;
    roots.push_back(t.at("media/u/NEW"));
    EXPECT_EQ(resolve_castrelle_root(t.at("media/u/OLD/Apps/Castrelle"), roots, {t.at("media/u")}), moved);
    EXPECT_EQ(t.lines, (std::vector<std::string>{"Racine Castrelle retrouvée sur un autre lecteur : " + moved}));
    t.lines.clear();
    // A path right at the volume folder names no volume.
    EXPECT_EQ(resolve_castrelle_root(t.at("media/u"), roots, {t.at("media/u")}), t.at("media/u"));
    EXPECT_TRUE(t.lines.empty());
}

TEST(CastrelleRoot, FoundByFolderNameAtARoot) {
    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    const std::string home = t.install("home/01-Castrelle");
    t.install("root/Programs/01-Castrelle");
    t.install("vol2/01-Castrelle");
    for (const std::optional<std::string>& saved : {std::optional<std::string>(), std::optional<std::string>("   "),
                                                    std::optional<std::string>(t.at("vol1/gone/elsewhere"))}) {
        t.lines.clear();
        EXPECT_EQ(resolve_castrelle_root(saved, t.roots), home);
        EXPECT_EQ(t.lines, (std::vector<std::string>{"Racine Castrelle détectée : " + home}));
    }
}

TEST(CastrelleRoot, FoundOneLevelDownWithoutFollowingLinks) {
    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    TempDir elsewhere;
    fs::create_directories(elsewhere / "01-Castrelle" / "icons");
    write_file(elsewhere / "01-Castrelle" / "icons" / "index.json", "[]");
    fs::create_directory_symlink(elsewhere.path(), t.dir / "root" / "a_link");
    const std::string found = t.install("vol1/Programs/01-Castrelle");
    t.install("vol2/Apps/01-Castrelle");
    EXPECT_EQ(resolve_castrelle_root(std::nullopt, t.roots), found);
    EXPECT_EQ(t.lines, (std::vector<std::string>{"Racine Castrelle détectée : " + found}));
}

TEST(CastrelleRoot, NotFoundGivesTheTrimmedSavedRoot) {
    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    fs::create_directories(t.dir / "vol1" / "01-Castrelle" / "icons");  // no index.json
    EXPECT_EQ(resolve_castrelle_root("  /nowhere/01-Castrelle  ", t.roots), "/nowhere/01-Castrelle");
    EXPECT_EQ(resolve_castrelle_root(std::nullopt, t.roots), "");
    EXPECT_EQ(resolve_castrelle_root(std::nullopt, {t.at("missing-root")}), "");
    EXPECT_TRUE(t.lines.empty());
}

// A catalogue the search finds is taken only where no other user could have
// put it: world-writable folders (the temporary folder among them), folders
// of another user, and links into such places are passed over, each said
// with its reason, and the search goes on to the next candidate.
TEST(CastrelleRoot, FoundCataloguesOtherUsersCouldPlantArePassedOver) {
    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    TempDir under_tmp;
    fs::create_directories(under_tmp / "01-Castrelle" / "icons");
    write_file(under_tmp / "01-Castrelle" / "icons" / "index.json", "[]");
    const std::string tmp_root = (under_tmp / "01-Castrelle").string();
    const std::string tmp_folder = fs::temp_directory_path().string();

    const std::string open_root = t.install("root/01-Castrelle");
    fs::permissions(open_root, fs::perms::others_write, fs::perm_options::add);
    fs::create_directory_symlink(under_tmp / "01-Castrelle", t.dir / "vol1" / "01-Castrelle");
    const std::string planted = t.install("vol2/Apps/01-Castrelle");
    fs::permissions(t.dir / "vol2" / "Apps", fs::perms::group_write, fs::perm_options::add);
    const bool as_root = ::geteuid() == 0;
    std::string foreign;
    if (as_root) {
        // Another user's folder (only root can make one in a test).
        foreign = t.install("home/Apps/01-Castrelle");
        ASSERT_EQ(::chown((t.dir / "home" / "Apps").c_str(), 4242, 4242), 0);
    }
    const std::string good = t.install("vol2/Zeta/01-Castrelle");

    std::vector<std::string> roots = {under_tmp.path().string()};
    roots.insert(roots.end(), t.roots.begin(), t.roots.end());
    const RootSearch search = search_castrelle_root(std::nullopt, roots);
    EXPECT_EQ(search.root, good);
    std::vector<std::pair<std::string, std::string>> passed;
    for (const PassedOverRoot& p : search.passed_over) passed.emplace_back(p.path, root_problem_text(p.problem, french_text));
    std::vector<std::pair<std::string, std::string>> want = {
        {tmp_root, tmp_folder + " est modifiable par d'autres utilisateurs"},
        {open_root, open_root + " est modifiable par d'autres utilisateurs"},
        {t.at("vol1/01-Castrelle"), tmp_folder + " est modifiable par d'autres utilisateurs"},
    };
    if (as_root) want.emplace_back(foreign, t.at("home/Apps") + " appartient à un autre utilisateur");
    want.emplace_back(planted, t.at("vol2/Apps") + " est modifiable par d'autres utilisateurs");
    EXPECT_EQ(passed, want);
    // Said in the debug log (and so on stderr and in the dialog) before the root taken.
    ASSERT_EQ(t.lines.size(), want.size() + 1);
    EXPECT_EQ(t.lines.front(), "Racine Castrelle écartée : " + tmp_root + " (" + want.front().second + ")");
    EXPECT_EQ(t.lines.back(), "Racine Castrelle détectée : " + good);
    EXPECT_EQ(search.notes(french_text).size(), want.size());

    // Nothing trusted at all: no root, only the notes.
    EXPECT_EQ(resolve_castrelle_root(std::nullopt, {under_tmp.path().string()}), "");
}

// A root the user gave (saved from the dialog, --root) is used as given,
// with a warning when it fails the same check.
TEST(CastrelleRoot, AGivenRootIsUsedAsGivenWithAWarning) {
    TempDir under_tmp;
    fs::create_directories(under_tmp / "01-Castrelle" / "icons");
    write_file(under_tmp / "01-Castrelle" / "icons" / "index.json", "[]");
    const std::string root = (under_tmp / "01-Castrelle").string();
    const RootSearch search = search_castrelle_root(root, {});
    EXPECT_EQ(search.root, root);
    const std::string warning = "⚠ Racine Castrelle peu sûre, utilisée comme demandé : " + root + " (" +
                                fs::temp_directory_path().string() + " est modifiable par d'autres utilisateurs)";
    EXPECT_EQ(search.notes(french_text), std::vector<std::string>{warning});
    EXPECT_EQ(given_root_warning(root + "/", french_text), warning);

    FakeRoots t;
    SKIP_UNLESS_TRUSTED(t);
    const std::string trusted = t.install("vol1/01-Castrelle");
    EXPECT_EQ(given_root_warning(trusted, french_text), std::nullopt);
    EXPECT_TRUE(search_castrelle_root(trusted, t.roots).notes().empty());
}

TEST(CastrelleRoot, Normalisation) {
    EXPECT_EQ(normalize_root_path("/a//b/./c/../d/"), "/a/b/d");
    EXPECT_EQ(normalize_root_path("/"), "/");
    EXPECT_EQ(normalize_root_path(""), "");
}

TEST(MountRoots, StableOrderOfExistingFolders) {
    TempDir t;
    for (const char* d : {"r", "h", "media/u/USB", "media/u/Backup", "mnt/disk", "run/u"}) fs::create_directories(t / d);
    write_file(t / "media" / "u" / "notes.txt", "not a volume");
    // Volumes follow the order of their parent folders and are sorted by name inside each, so
    // Backup precedes USB. The empty run/u and the absent folder add nothing, and notes.txt is
    // left out.
    MountLayout layout{t / "r", t / "h", {t / "media" / "u", t / "run" / "u", t / "absent", t / "mnt"}};
    const std::vector<fs::path> want{t / "r", t / "h", t / "media/u/Backup", t / "media/u/USB", t / "mnt/disk"};
    EXPECT_EQ(list_mount_roots(layout), want);
    layout.home = t / "r" / ".";  // the same folder twice is listed once
    EXPECT_EQ(list_mount_roots(layout).size(), 4u);

    const MountLayout sys = system_mount_layout();
    EXPECT_EQ(sys.root, "/");
    EXPECT_EQ(sys.volume_folders.back(), "/mnt");
    const auto listed = list_drive_roots();
    // Must be an ASSERT, because front() on an empty list is undefined.
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(listed.front(), "/");
}

TEST(AdminMachine, IdentifierAndList) {
    TempDir t;
    write_file(t / "empty", " \n");
    write_file(t / "id", "  3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    // A file with only blanks counts as having no identifier, so the third candidate is used,
    // trimmed and in upper case.
    EXPECT_EQ(machine_id_from({t / "missing", t / "empty", t / "id"}), "3D1219C7C4C5404AAA1F6D2A48ADFDA4");
    EXPECT_EQ(machine_id_from({t / "missing"}), std::nullopt);

    ScopedAppData appdata;
    ::unsetenv(ADMIN_MACHINES_ENV);
    EXPECT_FALSE(is_admin_machine());  // default: nobody
    const auto id = machine_id();
    if (!id) GTEST_SKIP() << "this machine has no machine id";

    // A lower-case copy shows that matching ignores case.
    std::string lower = *id;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    fs::create_directories(admin_machines_path().parent_path());
    write_file(admin_machines_path(), "# administrators\nFFFF  # someone else\n");
    EXPECT_FALSE(is_admin_machine());
    write_file(admin_machines_path(), "# administrators\r\nFFFF\r\n  " + lower + "  # this one\r\n");
    EXPECT_TRUE(is_admin_machine());
    // With the list file gone, only the environment variable can make the next check true.
    fs::remove(admin_machines_path());
    ::setenv(ADMIN_MACHINES_ENV, ("abc, " + lower).c_str(), 1);
    EXPECT_TRUE(is_admin_machine());
    ::setenv(ADMIN_MACHINES_ENV, "abc,def", 1);
    EXPECT_FALSE(is_admin_machine());
    ::unsetenv(ADMIN_MACHINES_ENV);
}

}  // namespace
}  // namespace elvarin
