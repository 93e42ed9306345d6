// A copy of elvarin-cli outside its install layout: SVG pictures then fail
// with a line that says why (the helper program missing, and where it was
// looked for, or not working) and which formats work without it, while the
// other formats still do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/cli_process.h"
#include "platform/files.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

struct CopyRun {
    int code = -1;
    std::string err;
};

CopyRun run_copy(const fs::path& cli, const std::string& args, const fs::path& dir) {
    const std::string command = "env -u ELVARIN_HELPER_DIR '" + cli.string() + "' " + args + " >'" +
                                (dir / "out.txt").string() + "' 2>'" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file_bytes(dir / "err.txt")};
}

TEST(CliSvgHelper, ACopyOutsideItsLayoutSaysWhyAnSvgCannotBeRead) {
    struct Case {
        const char* name;
        const char* helper_script;  // beside the copy; nullptr for none
        const char* reason;
    };
    const Case cases[] = {
        {"missing", nullptr, "programme de rendu SVG elvarin-svg-render introuvable (cherché dans : "},
        {"broken", "#!/bin/sh\nexit 7\n", "elvarin-svg-render ne fonctionne pas ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path bin = dir / "bin";
        fs::create_directories(bin);
        fs::copy_file(ELVARIN_CLI_PATH, bin / "elvarin-cli");
        if (c.helper_script) {
            testing::write_file(bin / "elvarin-svg-render", c.helper_script);
            fs::permissions(bin / "elvarin-svg-render", fs::perms::owner_all);
        }
        testing::write_file(dir / "logo.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'><rect width='4' height='4'/></svg>");
        const CopyRun svg = run_copy(bin / "elvarin-cli", "prepare '" + (dir / "logo.svg").string() + "' --out '" + (dir / "a.png").string() + "'", dir.path());
        EXPECT_EQ(svg.code, 1) << svg.err;
        EXPECT_NE(svg.err.find(c.reason), std::string::npos) << svg.err;
        if (!c.helper_script) {
            // Every folder it tried, the copy's own among them.
            EXPECT_NE(svg.err.find(bin.string() + ", "), std::string::npos) << svg.err;
            EXPECT_NE(svg.err.find((dir / "libexec" / "elvarin").string()), std::string::npos) << svg.err;
        }
        EXPECT_NE(svg.err.find("Utilisez un fichier PNG, JPG ou WebP."), std::string::npos) << svg.err;
        EXPECT_EQ(svg.err.find("non supporté dans cette version"), std::string::npos) << svg.err;
        // One line for the message, whatever the helper said.
        const std::size_t at = svg.err.find("Format SVG non supporté");
        ASSERT_NE(at, std::string::npos) << svg.err;
        EXPECT_EQ(svg.err.find('\n', at), svg.err.find(".", svg.err.find("WebP", at)) + 1) << svg.err;

        testing::make_plain_picture(dir / "b.png", 24, 40);
        const CopyRun png = run_copy(bin / "elvarin-cli", "prepare '" + (dir / "b.png").string() + "' --out '" + (dir / "c.png").string() + "'", dir.path());
        EXPECT_EQ(png.code, 0) << png.err;
    }
}

}  // namespace
}  // namespace elvarin
