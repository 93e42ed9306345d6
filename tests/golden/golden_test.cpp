// Pins what a fixed set of command-line runs produces: the decoded pixels of
// every picture written (so the PNG compression may change, the pictures may
// not) and the exact bytes of every JSON file and record. Reorganising the
// code must leave every line of these listings as it is.
//
// ELVARIN_GOLDEN_WRITE=1 rewrites the expectations (for a deliberate change of
// output, reviewed in the diff of tests/golden/expected/).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "animated/apng_check.h"
#include "imaging/codec.h"
#include "platform/machine_id.h"
#include "support/test_env.h"

namespace fs = std::filesystem;

namespace elvarin::testing {
namespace {

// Wraps s in single quotes so that the shell passes it on unchanged. A quote inside s closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'. An empty s gives '',
// which still counts as one argument.
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Two independent FNV-1a passes: 128 bits, enough to tell pictures apart.
std::string digest(const std::string& bytes) {
    // The second start value is the first with its two 32-bit halves swapped. Together with the
    // offset added to each byte below, it keeps the two sums from running in step.
    std::uint64_t a = 0xcbf29ce484222325ull, b = 0x84222325cbf29ce4ull;
    for (unsigned char c : bytes) {
        a = (a ^ c) * 0x100000001b3ull;
        b = (b ^ (c + 0x5bu)) * 0x100000001b3ull;
    }
    // Each sum prints as 16 zero-padded hex digits, so the text is 32 characters plus the end mark
    // and fits in 40. The casts match %llx whatever type std::uint64_t is on the platform.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(a), static_cast<unsigned long long>(b));
    return buf;
}

// Replaces in place, from left to right. The search resumes after the inserted text, so a
// replacement that contains `from` is not replaced again. `from` must not be empty: an empty one
// matches at every position and the loop would not end.
void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
}

// Text shown line by line, with CR made visible so line ends are pinned too.
void add_text(std::vector<std::string>& out, std::string text) {
    replace_all(text, "\r", "\\r");
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back("  | " + line);
    // getline gives the same single line for "abc" and "abc\n", so this extra entry is what tells
    // them apart.
    if (!text.empty() && text.back() != '\n') out.push_back("  (no final line end)");
}

// One scenario in its own temporary work folder. Each cli() call appends its command, exit code
// and stdout to listing_, while files are read only once, when check() calls listing(). A file
// that a later command overwrites is therefore pinned in its last state only.
class GoldenRun {
public:
    GoldenRun() {
        fs::create_directories(work() / "appdata");
        // The inputs are copied into the work folder because cli() changes to it first, so the
        // tests can name them without a path.
        for (const char* name : {"logo.png", "sample_logo.svg"})
            fs::copy_file(fixture(name), work() / name, fs::copy_options::overwrite_existing);
        // Prefix for each command. `env -u` drops an administrator list inherited from the
        // caller's shell, and the settings folders point inside the work folder, so the user's own
        // settings stay out of the result and files written there are listed too. The fixed
        // language keeps translated text the same on each machine.
        env_ = "env -u ELVARIN_ADMIN_MACHINES APPDATA=" + quote((work() / "appdata").string()) +
               " XDG_CONFIG_HOME=" + quote((work() / "appdata" / "xdg").string()) + " ELVARIN_NO_UPDATE_CHECK=1 LANGUAGE=fr";
    }

    const fs::path& work() const { return dir_.path(); }
    // Replaces the extra NAME=value words for later cli() calls; earlier runs are not affected.
    // The text goes into the shell command as it is, so the caller must quote the value.
    void set_extra_env(const std::string& env) { extra_env_ = env; }

    // Runs elvarin-cli in the work folder; its stdout is pinned in the listing
    // and, when `save_as` is given, kept in that file for a later command.
    void cli(std::initializer_list<std::string> args, const std::string& save_as = "") {
        // The extra settings come after env_, as further arguments of the same `env`, so they can
        // set again a variable that `-u` removed. Only `shown` reaches the listing: the
        // environment and the program's path are not pinned.
        std::string cmd = "cd " + quote(work().string()) + " && " + env_ + " " + extra_env_ + " " + quote(ELVARIN_CLI_PATH);
        std::string shown = "$ elvarin-cli";
        for (const auto& a : args) {
            // Quoting matters here: names such as "Carre arrondi + badge" hold spaces, and an
            // unquoted #ff8800 would start a shell comment.
            cmd += " " + quote(a);
            shown += " " + a;
        }
        const fs::path out_file = work() / (save_as.empty() ? "stdout.txt" : save_as);
        // stderr is dropped, so messages written there are not pinned.
        cmd += " >" + quote(out_file.string()) + " 2>/dev/null";
        const int status = std::system(cmd.c_str());
        listing_.push_back(relative(shown));
        // std::system returns a wait status, not the exit code itself, so it has to be unpacked;
        // -1 marks a run that did not end by a normal exit.
        listing_.push_back("  exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        add_text(listing_, relative(read_file(out_file)));
        // The scratch file must go, or listing() would report it as a result. A file named by
        // save_as stays, so its text appears twice: under the command and among the files.
        if (save_as.empty()) fs::remove(out_file);
    }

    // Every file the runs left, sorted: pictures by their decoded pixels,
    // everything else by its exact bytes.
    std::vector<std::string> listing() {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(work()))
            // The undo journal holds the time of each run: its own tests pin it.
            if (e.is_regular_file() && e.path().string().find("/.elvarin-journal/") == std::string::npos)
                files.push_back(e.path());
        // The directory iterator gives files in no fixed order; without the sort the listing could
        // differ between machines.
        std::sort(files.begin(), files.end());
        std::vector<std::string> out = listing_;
        for (const auto& f : files) {
            const std::string rel = fs::relative(f, work()).generic_string();
            if (rel == "logo.png" || rel == "sample_logo.svg") continue;
            const std::string ext = f.extension().string();
            if (ext == ".apng") {
                out.push_back(rel + ": frames " + digest(ffmpeg_decode_rgba(f)) + " " + first_line(ffprobe_size(f)));
            } else if (ext == ".png") {
                const Image img = decode_image_file(f);
                // The size is written next to the digest because the bytes alone do not show the
                // shape: 2x8 and 4x4 pictures in one colour have the same data.
                out.push_back(rel + ": " + std::to_string(img.width()) + "x" + std::to_string(img.height()) + " " +
                              digest(std::string(reinterpret_cast<const char*>(img.data()), img.byte_size())));
            } else {
                out.push_back(rel + ":");
                add_text(out, relative(read_file(f)));
            }
        }
        return out;
    }

    // Compares the listing with expected/<name>.txt line by line, by position, so one inserted
    // line makes those after it differ as well. In write mode it saves the listing and returns
    // without comparing anything. A variable that is set but empty does not switch write mode on.
    void check(const std::string& name) {
        const auto actual = listing();
        const fs::path expected_file = fs::path(ELVARIN_SOURCE_DIR) / "tests" / "golden" / "expected" / (name + ".txt");
        std::string joined;
        for (const auto& l : actual) joined += l + "\n";
        if (const char* w = std::getenv("ELVARIN_GOLDEN_WRITE"); w && *w) {
            write_file(expected_file, joined);
            return;
        }
        ASSERT_TRUE(fs::exists(expected_file)) << expected_file;
        std::vector<std::string> expected;
        std::istringstream in(read_file(expected_file));
        for (std::string line; std::getline(in, line);) expected.push_back(line);
        std::size_t shown = 0;
        // Runs to the longer of the two lists, so missing and surplus lines are both reported, as
        // "(nothing)" on one side. It stops after 20 differences to keep the output readable.
        for (std::size_t i = 0; i < std::max(expected.size(), actual.size()) && shown < 20; ++i) {
            const std::string e = i < expected.size() ? expected[i] : "(nothing)";
            const std::string a = i < actual.size() ? actual[i] : "(nothing)";
            if (e != a) {
                ADD_FAILURE() << name << " line " << i + 1 << "\n  expected: " << e << "\n  actual:   " << a;
                ++shown;
            }
        }
    }

private:
    // A picture in the golden fixtures takes precedence over one of the same name in tests/gui.
    // The fallback is not checked here; if it is absent too, copy_file throws in the constructor.
    static fs::path fixture(const char* name) {
        const fs::path golden = fs::path(ELVARIN_SOURCE_DIR) / "tests" / "golden" / "fixtures" / name;
        return fs::exists(golden) ? golden : fs::path(ELVARIN_SOURCE_DIR) / "tests" / "gui" / name;
    }
    static std::string first_line(const std::string& s) { return s.substr(0, s.find('\n')); }
    // Puts @W@ in place of the temporary folder's path, which would otherwise make the
    // expectations depend on where the test ran.
    std::string relative(std::string text) const {
        replace_all(text, work().string(), "@W@");
        return text;
    }

    TempDir dir_;
    std::string env_, extra_env_;
    std::vector<std::string> listing_;
};

// The tests run these in array order and the listing keeps that order, so moving or adding a name
// changes the expected file.
const char* const EFFECTS[] = {"Halo", "Etoiles", "Orbite", "Pulse Sonar", "Bulles",
                               "Etincelles", "Flash", "Fleche", "Fireworks", "Scan"};
const char* const FRAMES[] = {"Masque circulaire + badge", "Halo classique", "Pin localisation", "Double cercle",
                              "Carre arrondi", "Hexagone", "Carre arrondi + badge"};

TEST(Golden, EveryEffect) {
    // listing() decodes every .apng through ffmpeg, so a machine without it fails here with a
    // clear reason.
    if (!have_ffmpeg()) GTEST_FAIL() << "ffmpeg is needed to decode APNG files";
    GoldenRun run;
    for (const char* e : EFFECTS) run.cli({"animate", "sample_logo.svg", "--out", "anim", "--effect", e});
    run.cli({"animate", "logo.png", "--out", "off", "--effect-off", "--tint", "#ff8800", "--delay", "120"});
    run.cli({"animate", "logo.png", "--out", "raw", "--effect", "Scan", "--preset", "Doux", "--no-castrelle-size", "--optimize"});
    run.cli({"frames", "logo.png", "--out", "frames", "--effect", "Bulles", "--margin", "30", "--opacity", "60"});
    run.cli({"prepare", "sample_logo.svg", "--out", "prepared.png"});
    run.check("every_effect");
}

TEST(Golden, AnimatedDirectionsAndVariants) {
    if (!have_ffmpeg()) GTEST_FAIL() << "ffmpeg is needed to decode APNG files";
    GoldenRun run;
    run.cli({"animate", "logo.png", "--out", "family", "--effect", "Pulse Sonar", "--preset", "Neon", "--margin", "60",
             "--fx-color", "#ff00aa", "--directions", "--variants"});
    run.cli({"animate", "sample_logo.svg", "--out", "dirs", "--effect", "Fireworks", "--directions", "--thickness", "9"});
    run.check("animated_family");
}

TEST(Golden, EveryFrameDesign) {
    GoldenRun run;
    // All the designs write to one folder; the runs below use other output names, so their files
    // stay apart in the listing.
    for (const char* f : FRAMES) run.cli({"fixed", "sample_logo.svg", "--out", "fixed", "--frame", f});
    run.cli({"fixed", "logo.png", "--out", "bare", "--no-frame", "--tint", "#123456"});
    run.cli({"fixed", "logo.png", "--out", "family", "--frame", "Hexagone", "--color", "#ff8800", "--directions", "--variants"});
    run.cli({"render-fixed", "logo.png", "--size", "512", "--out", "big.png", "--frame", "Pin localisation", "--fp3", "9"});
    run.check("every_frame");
}

TEST(Golden, BatchBothModes) {
    if (!have_ffmpeg()) GTEST_FAIL() << "ffmpeg is needed to decode APNG files";
    GoldenRun run;
    // Stdout is pinned in order, so the listing also requires that output from parallel jobs does
    // not depend on which one finishes first.
    run.cli({"batch", "logo.png", "sample_logo.svg", "--mode", "anim", "--out", "batch_anim", "--effect", "Etoiles",
             "--directions", "--variants", "--jobs", "2", "--quiet"});
    run.cli({"batch", "logo.png", "sample_logo.svg", "--mode", "fixed", "--out", "batch_fixed", "--frame", "Double cercle",
             "--prefix", "p_", "--directions", "--variants", "--jobs", "3", "--quiet"});
    // Runs again into the folder the previous command filled, with the same frame and prefix, so
    // "skip" meets existing files. It must stay after that command.
    run.cli({"batch", "logo.png", "--mode", "fixed", "--out", "batch_fixed", "--frame", "Double cercle", "--prefix", "p_",
             "--existing", "skip", "--quiet"});
    run.check("batch");
}

// Records of both kinds, integrated twice (the second time over existing icons).
void make_records(GoldenRun& run) {
    // The command's stdout becomes the records file that the later integrate runs read, so this
    // has to come before them.
    run.cli({"fixed", "logo.png", "--out", "out", "--frame", "Masque circulaire + badge", "--variants"}, "fixed.jsonl");
    run.cli({"animate", "logo.png", "--out", "out", "--effect", "Orbite"}, "anim.jsonl");
}

TEST(Golden, IntegratePersonalLibrary) {
    GoldenRun run;
    make_records(run);
    run.cli({"integrate", "--records", "fixed.jsonl", "--mode", "user", "--quiet"});
    run.cli({"integrate", "--records", "anim.jsonl", "--mode", "user", "--quiet"});
    // From here on the same records meet icons already integrated: the animated ones with
    // overwrite, the fixed ones with skip. Reordering the runs would change what each one finds.
    run.cli({"integrate", "--records", "anim.jsonl", "--mode", "user", "--on-duplicate", "overwrite", "--quiet"});
    run.cli({"integrate", "--records", "fixed.jsonl", "--mode", "user", "--on-duplicate", "skip", "--quiet"});
    run.check("integrate_user");
}

TEST(Golden, IntegrateOfficialLibrary) {
    const auto id = machine_id();
    if (!id) GTEST_SKIP() << "this machine has no machine id, so it cannot be an administrator machine";
    GoldenRun run;
    make_records(run);
    // A minimal library to integrate into: an empty icon index and an empty name table. It lies
    // inside the work folder, so listing() picks up every change made to it, and its absolute path
    // is shown as @W@/Castrelle.
    const fs::path root = run.work() / "Castrelle";
    fs::create_directories(root / "icons");
    write_file(root / "icons" / "index.json", "[]");
    fs::create_directories(root / "js");
    write_file(root / "js" / "icon-names-i18n.js", "const ICON_NAME_I18N = {\n};\n");
    // Names this machine as an administrator for the runs that follow. The id travels only in the
    // environment, so the pinned command lines do not differ from one machine to the next.
    run.set_extra_env("ELVARIN_ADMIN_MACHINES=" + quote(*id));
    run.cli({"integrate", "--records", "fixed.jsonl", "--mode", "admin", "--root", root.string(), "--category", "tourism",
             "--pack", "Musées", "--concept-fr", "Musée", "--concept-en", "Museum", "--quiet"});
    run.cli({"integrate", "--records", "anim.jsonl", "--mode", "admin", "--root", root.string(), "--category", "tourism",
             "--quiet"});
    run.cli({"integrate", "--records", "anim.jsonl", "--mode", "admin", "--root", root.string(), "--category", "tourism",
             "--on-duplicate", "overwrite", "--quiet"});
    run.check("integrate_admin");
}

}  // namespace
}  // namespace elvarin::testing
