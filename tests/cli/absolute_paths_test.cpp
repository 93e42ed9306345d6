// Every path a command prints is absolute, even when the arguments were
// relative: a script may use it from another folder.
#include <gtest/gtest.h>

#include <unistd.h>

#include "cli/cli_process.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::run_cli;

// Every string under a key that names a path or a list of paths.
void collect_paths(const ojson& value, const std::string& key, std::vector<std::string>& out) {
    if (value.is_object()) {
        for (const auto& [k, v] : value.items()) collect_paths(v, k, out);
    } else if (value.is_array()) {
        for (const auto& v : value) collect_paths(v, key, out);
    } else if (value.is_string() && (key == "path" || key == "folder" || key == "static_preview_path" ||
                                     key == "contact_sheets")) {
        out.push_back(value.get<std::string>());
    }
}

// Runs in `folder` as its working folder.
class InFolder {
public:
    explicit InFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
    ~InFolder() { fs::current_path(before_); }

private:
    fs::path before_;
};

TEST(CliPaths, EveryPathPrintedIsAbsoluteWhenTheArgumentsAreRelative) {
    testing::TempDir dir;
    testing::make_plain_picture(dir / "a.png", 24, 80);
    testing::write_file(dir / "broken.png", "not a picture");
    const InFolder here(dir.path());
    const std::vector<std::vector<std::string>> runs = {
        {"prepare", "a.png", "--out", "p.png"},
        {"render-fixed", "a.png", "--out", "r.png", "--size", "32"},
        {"fixed", "a.png", "--out", "f"},
        {"animate", "a.png", "--out", "anim"},
        {"frames", "a.png", "--out", "fr"},
        // Each picture's own folder, the failure's path and the sheet included.
        {"batch", "a.png", "broken.png", "--mode", "fixed", "--existing", "overwrite", "--contact-sheet", "-q"},
        {"batch", "a.png", "--mode", "anim", "--out", "b", "--existing", "overwrite", "-q"},
    };
    for (const auto& args : runs) {
        const auto r = run_cli(args);
        ASSERT_LE(r.code, 1) << ::testing::PrintToString(args) << "\n" << r.err;
        std::vector<std::string> paths;
        for (const auto& line : r.json_lines()) collect_paths(line, "", paths);
        ASSERT_FALSE(paths.empty()) << ::testing::PrintToString(args);
        for (const auto& p : paths) {
            EXPECT_TRUE(fs::path(p).is_absolute()) << ::testing::PrintToString(args) << ": " << p;
            EXPECT_TRUE(fs::exists(p)) << ::testing::PrintToString(args) << ": " << p;
        }
    }
}

}  // namespace
}  // namespace elvarin
