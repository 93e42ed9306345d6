// The contact sheet in a real browser: headless Chromium renders the page and
// the icons show in the screenshot. The screenshot stays in the build folder
// (contact_sheet_screenshot.png) for a look.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "batch/batch_engine.h"
#include "batch/batch_naming.h"
#include "batch/contact_sheet.h"
#include "imaging/codec.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Renders the page at 1200 × 900 into `shot`; the browser's own chatter goes nowhere.
bool screenshot(const fs::path& page, const fs::path& shot, const fs::path& profile) {
    // As root Chromium refuses to start without --no-sandbox; the page is our own local file.
    const std::string cmd = "timeout 90 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                            "--no-first-run --user-data-dir=" + quoted(profile.string()) +
                            " --window-size=1200,900 --screenshot=" + quoted(shot.string()) + " " +
                            quoted("file://" + page.string()) + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && fs::exists(shot);
}

// Pixels of the frames' magenta and of the pictures' yellow, which nothing
// else on the page uses.
struct Seen {
    int frame = 0, picture = 0;
};
Seen icon_pixels(const Image& img) {
    Seen s;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const Rgba p = img.pixel(x, y);
            s.frame += p.r > 200 && p.g < 80 && p.b > 200;
            s.picture += p.r > 220 && p.g > 190 && p.b < 60;
        }
    return s;
}

TEST(ContactSheetBrowser, ChromiumShowsTheIcons) {
    ASSERT_EQ(std::system("command -v chromium >/dev/null 2>&1"), 0) << "chromium is installed by scripts/install-deps.sh";
    TempDir dir;
    BatchJob job;
    job.mode = BatchMode::fixed;
    for (const char* name : {"one.png", "two.png"}) {
        Image img(40, 40);
        for (int y = 8; y < 32; ++y)
            for (int x = 8; x < 32; ++x) img.set_pixel(x, y, {255, 230, 0, 255});
        write_png_file(img, dir / name);
        job.pictures.push_back(dir / name);
    }
    job.output_folder = dir / "out";
    fs::create_directories(job.output_folder);
    job.fixed.frame_type = "Halo classique";
    job.fixed.color_hex = "#ff00ff";
    job.fixed.rotate = true;
    job.suffix = automatic_suffix(job);
    job.intake_console = nullptr;
    const BatchEngine engine(job);
    ContactSheetBuilder builder(engine);
    run_pictures(engine, 0, [&](const PictureResult& r) { builder.add(r); });
    const ContactSheetFiles files = write_contact_sheets(builder.sheets(), engine);
    ASSERT_EQ(files.pages.size(), 1u);

    const fs::path shot = dir / "shot.png";
    ASSERT_TRUE(screenshot(files.pages.front(), shot, dir / "profile"));
    const Image seen = decode_image_file(shot);
    std::error_code ec;
    fs::copy_file(shot, fs::path(ELVARIN_BINARY_DIR) / "contact_sheet_screenshot.png", fs::copy_options::overwrite_existing, ec);
    // Sixteen framed icons, of which the first rows stand in a 1200 × 900 view.
    const Seen icons = icon_pixels(seen);
    EXPECT_GT(icons.frame, 5000);
    EXPECT_GT(icons.picture, 5000);

    // The same page without its icons beside it shows none of that colour:
    // what was seen came from the icon files.
    fs::create_directories(dir / "alone");
    fs::copy_file(files.pages.front(), dir / "alone" / "contact_sheet.html");
    const fs::path empty_shot = dir / "alone.png";
    ASSERT_TRUE(screenshot(dir / "alone" / "contact_sheet.html", empty_shot, dir / "profile"));
    const Seen none = icon_pixels(decode_image_file(empty_shot));
    EXPECT_EQ(none.frame, 0);
    EXPECT_EQ(none.picture, 0);
}

}  // namespace
}  // namespace elvarin
