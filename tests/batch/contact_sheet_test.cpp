// The contact sheet: the page names every output and failure and addresses
// only files of its folder, the montage shows each icon in its box, and a
// sheet never replaces a file of the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>

#include "batch/batch_naming.h"
#include "batch/contact_sheet.h"
#include "i18n/messages.h"
#include "imaging/codec.h"
#include "imaging/composite.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace elvarin {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// A coloured square with a transparent border, so frames and effects have room.
fs::path square_picture(const fs::path& path, int side, Rgba colour) {
    // The border is side / 6 rounded down: side 12 leaves 2 pixels and a square from 2 to 9, side
    // 16 also leaves 2 and a square from 2 to 13. Below 6 there is no border.
    Image img(side, side);
    for (int y = side / 6; y < side - side / 6; ++y)
        for (int x = side / 6; x < side - side / 6; ++x) img.set_pixel(x, y, colour);
    fs::create_directories(path.parent_path());
    write_png_file(img, path);
    return path;
}

// What one finished run leaves for the checks: the engine's results beside the sheets and files
// made from them, so a test can compare the page with what the run reported.
struct SheetRun {
    // Held by pointer, so the engine keeps its address when the SheetRun is moved.
    std::unique_ptr<BatchEngine> engine;
    std::vector<PictureResult> results;
    std::vector<ContactSheet> sheets;
    ContactSheetFiles files;
};

// Takes the job by value: the changes below stay in here, and tests go on reading their own job,
// such as its suffix, afterwards.
SheetRun run_with_sheet(BatchJob job) {
    SheetRun run;
    job.contact_sheet = true;
    job.intake_console = nullptr;
    // The job is moved away here, so its settings must be final before this line.
    run.engine = std::make_unique<BatchEngine>(std::move(job));
    ContactSheetBuilder builder(*run.engine);
    // Each result goes to the builder as it arrives, and a copy is kept as the reference for the
    // page's texts.
    run_pictures(*run.engine, 0, [&](const PictureResult& r) {
        builder.add(r);
        run.results.push_back(r);
    });
    // Asked for only after run_pictures has returned, so that the sheets cover the results added
    // by the callback.
    run.sheets = builder.sheets();
    run.files = write_contact_sheets(run.sheets, *run.engine);
    return run;
}

// What a browser's tokenizer makes of the page (tests/batch/html_outline.py).
ojson outline(const fs::path& page) {
    // The single quotes keep a path with spaces together as one shell argument.
    const std::string cmd = "python3 '" ELVARIN_SOURCE_DIR "/tests/batch/html_outline.py' '" + page.string() + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string out;
    char buf[4096];
    // A failed popen leaves p null and the text empty. Parsing then fails, so a missing tool can't
    // pass as a page without errors.
    for (std::size_t n; p && (n = std::fread(buf, 1, sizeof buf, p.get())) > 0;) out.append(buf, n);
    return ojson::parse(out);
}

// Texts of the elements with one class, in the order of the outline. An absent class gives an
// empty list, which lets a test expect that nothing of the kind is shown.
std::vector<std::string> class_texts(const ojson& o, const char* cls) {
    std::vector<std::string> v;
    if (auto it = o["texts"].find(cls); it != o["texts"].end())
        for (const auto& s : *it) v.push_back(s.get<std::string>());
    return v;
}

// Turns "%20" into a space and "caf%C3%A9" into the UTF-8 bytes of "café". A "%" with fewer than
// two characters after it is copied as it stands; two characters that don't start with a hex digit
// make std::stoi throw.
std::string percent_decoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            // Skips the two hex digits; the loop's own step skips the "%".
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Every address is a plain file name of the page's own folder that exists there.
void expect_only_own_files(const ojson& o, const fs::path& folder) {
    for (const auto& a : o["addresses"]) {
        const std::string address = a.get<std::string>();
        const std::string name = percent_decoded(address);
        // The colon is looked for in the raw address, where it would end a scheme such as "http:".
        // The slash is looked for in the decoded name, so that "%2F" is caught too.
        EXPECT_EQ(address.find(':'), std::string::npos) << address;
        EXPECT_EQ(name.find('/'), std::string::npos) << address;
        // The parent folder needs its own check, as ".." contains no slash.
        EXPECT_NE(name, "..") << address;
        EXPECT_TRUE(fs::is_regular_file(folder / utf8_to_path(name))) << address;
    }
}

// Rebuilds each box from the icon's file and compares it pixel by pixel, so an icon that is
// shifted, swapped with another or missing fails. The icons must come in montage order and fit
// without a counting tile.
void expect_boxes_hold_icons(const fs::path& montage_file, const std::vector<fs::path>& icons) {
    const Image montage = decode_image_file(montage_file);
    const MontageLayout layout = montage_layout(icons.size());
    ASSERT_EQ(montage.width(), layout.width());
    ASSERT_EQ(montage.height(), layout.height());
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Starting from the box colour makes it show through wherever the icon is transparent.
        Image expected(MontageLayout::BOX, MontageLayout::BOX, MONTAGE_BOX);
        alpha_composite(expected, decode_image_file(icons[i]));
        const Point o = layout.box_origin(i);
        EXPECT_EQ(crop(montage, {o.x, o.y, o.x + MontageLayout::BOX, o.y + MontageLayout::BOX}), expected)
            << "box " << i << " " << icons[i].filename();
    }
    // Between the boxes only the background shows.
    EXPECT_EQ(montage.pixel(0, 0), MONTAGE_BACKGROUND);
    EXPECT_EQ(montage.pixel(montage.width() - 1, montage.height() - 1), MONTAGE_BACKGROUND);
}

TEST(ContactSheet, BothModesWithDirectionsVariantsAndAFailure) {
    for (const BatchMode mode : {BatchMode::fixed, BatchMode::anim}) {
        SCOPED_TRACE(std::string(mode_name(mode)));
        TempDir dir;
        BatchJob job;
        job.mode = mode;
        // This name needs both kinds of escaping: a bare "#" would cut the address off as a
        // fragment, and "&" is special in HTML. The broken picture stands second, so the run must
        // go on after a failure.
        job.pictures = {square_picture(dir / "in" / "café #1 & co.png", 12, {220, 30, 30, 255}),
                        dir / "in" / "broken.png", square_picture(dir / "in" / "b.png", 12, {30, 200, 60, 255})};
        testing::write_file(job.pictures[1], "not a picture");
        job.output_folder = dir / "out";
        fs::create_directories(job.output_folder);
        job.anim.rotate = job.fixed.rotate = true;
        job.anim.variants = job.fixed.variants = true;
        // Worked out after the mode and options are set, since it is derived from the job.
        job.suffix = automatic_suffix(job);
        const SheetRun run = run_with_sheet(job);

        const fs::path page = dir / "out" / "contact_sheet.html";
        ASSERT_EQ(run.files.pages, std::vector<fs::path>{page});
        const ojson o = outline(page);
        EXPECT_TRUE(o["errors"].empty()) << o["errors"].dump();
        for (const char* tag : {"script", "link", "iframe", "object", "embed", "base"}) EXPECT_FALSE(o["tags"].contains(tag)) << tag;
        expect_only_own_files(o, dir / "out");

        // The expected texts are gathered in run order and compared as whole lists, so a wrong
        // order on the page fails as well as a missing entry.
        std::vector<std::string> written, pictures, sizes;
        std::vector<fs::path> stills;
        std::set<std::string> addresses;
        for (const auto& a : o["addresses"]) addresses.insert(percent_decoded(a.get<std::string>()));
        for (const auto& r : run.results)
            for (std::size_t k = 0; k < r.records.size(); ++k) {
                written.push_back(r.written[k]);
                pictures.push_back(t("sheet_picture", {{"name", r.file_name}}));
                sizes.push_back(t("sheet_size", {{"n", fs::file_size(r.records[k].path)}}));
                // An animated output is represented in the montage by its static preview, a fixed
                // one by the output itself. The page must address both.
                const fs::path still = mode == BatchMode::anim ? fs::path(*r.records[k].static_preview_path)
                                                               : fs::path(r.records[k].path);
                stills.push_back(still);
                EXPECT_TRUE(addresses.count(r.written[k])) << r.written[k];
                EXPECT_TRUE(addresses.count(path_to_utf8(still.filename()))) << still;
            }
        // The two readable pictures make up the 48. It is an ASSERT because the next line reads
        // the first entry.
        ASSERT_EQ(written.size(), 48u);
        EXPECT_EQ(written.front(), output_file_name(mode, "", "café #1 & co", job.suffix, "N", "noir"));
        EXPECT_EQ(class_texts(o, "file"), written);
        EXPECT_EQ(class_texts(o, "picture-name"), pictures);
        EXPECT_EQ(class_texts(o, "size"), sizes);
        // Only the failed picture appears under this class; the good ones are named under
        // "picture-name".
        EXPECT_EQ(class_texts(o, "picture"), std::vector<std::string>{"broken.png"});
        ASSERT_FALSE(run.results[1].error.empty());
        EXPECT_EQ(class_texts(o, "error"), std::vector<std::string>{run.results[1].error});
        // The count includes the failed picture, hence 3. The separator belongs to the first text
        // only because a montage link follows it.
        const std::vector<std::string> count = {t("sheet_count", {{"files", 48}, {"pictures", 3}}) + " · ",
                                                t("sheet_montage")};
        EXPECT_EQ(class_texts(o, "count"), count);

        expect_boxes_hold_icons(dir / "out" / "contact_sheet.png", stills);
    }
}

TEST(ContactSheet, WithoutAnOutputFolderEachFolderGetsTheSheetOfWhatWentIntoIt) {
    TempDir dir;
    BatchJob job;
    job.mode = BatchMode::fixed;
    job.pictures = {square_picture(dir / "A" / "a.png", 16, {200, 200, 0, 255}), dir / "B" / "bad.png",
                    square_picture(dir / "B" / "b.png", 16, {0, 0, 200, 255})};
    testing::write_file(job.pictures[1], "x");
    job.suffix = automatic_suffix(job);
    const SheetRun run = run_with_sheet(job);
    ASSERT_EQ(run.files.pages, (std::vector<fs::path>{dir / "A" / "contact_sheet.html", dir / "B" / "contact_sheet.html"}));
    const ojson a = outline(run.files.pages[0]);
    const ojson b = outline(run.files.pages[1]);
    expect_only_own_files(a, dir / "A");
    expect_only_own_files(b, dir / "B");
    EXPECT_EQ(class_texts(a, "file"), std::vector<std::string>{"a" + job.suffix + ".png"});
    EXPECT_EQ(class_texts(b, "file"), std::vector<std::string>{"b" + job.suffix + ".png"});
    // The failure is listed only in the folder its picture came from, so A's page shows none.
    EXPECT_TRUE(class_texts(a, "picture").empty());
    EXPECT_EQ(class_texts(b, "picture"), std::vector<std::string>{"bad.png"});
    expect_boxes_hold_icons(dir / "A" / "contact_sheet.png", {dir / "A" / ("a" + job.suffix + ".png")});
}

TEST(ContactSheet, NeverReplacesAFileOfTheRunNorLinksAMontageItDidNotWrite) {
    struct Case {
        const char* what;
        // When true, the empty suffix makes the output itself "contact_sheet.png" in the output
        // folder. When false, the output has a suffix and the sheet lands beside the picture of
        // that name.
        bool output_takes_the_name;  // else the picture itself has the montage's name
    };
    for (const Case& c : {Case{"a montage of an earlier run picked up again as a picture", false},
                          Case{"an output named like the montage", true}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        BatchJob job;
        job.mode = BatchMode::fixed;
        job.pictures = {square_picture(dir / "in" / "contact_sheet.png", 16, {10, 20, 30, 255})};
        job.suffix = automatic_suffix(job);
        if (c.output_takes_the_name) {
            job.output_folder = dir / "out";
            fs::create_directories(job.output_folder);
            job.suffix.clear();
        }
        const SheetRun run = run_with_sheet(job);
        ASSERT_EQ(run.results.size(), 1u);
        ASSERT_TRUE(run.results[0].ok) << run.results[0].error;
        // The width checked next tells whose file is there: the picture read is 16 wide, the icon
        // written 128.
        const fs::path folder = c.output_takes_the_name ? dir / "out" : dir / "in";
        // The name keeps the run's own file: the icon written, or the picture read.
        EXPECT_EQ(decode_image_file(folder / "contact_sheet.png").width(), c.output_takes_the_name ? 128 : 16);
        ASSERT_EQ(run.files.pages, std::vector<fs::path>{folder / "contact_sheet.html"});
        bool warned = false;
        for (const auto& l : run.files.lines)
            warned |= l.level == LogLevel::warn && l.text.find("contact_sheet.png") != std::string::npos;
        EXPECT_TRUE(warned);
        // The page offers no montage: under that name there is none.
        const ojson o = outline(run.files.pages[0]);
        // With no montage to link, the count stands alone, without the trailing separator.
        EXPECT_EQ(class_texts(o, "count"), std::vector<std::string>{t("sheet_count", {{"files", 1}, {"pictures", 1}})});
        expect_only_own_files(o, folder);
    }
}

TEST(ContactSheet, MontageStopsAtItsLimitWithATileCountingTheRest) {
    // The grid is the smallest square that holds the outputs, up to 20 by 20: 3 outputs take 2 by
    // 2 with one place left over. 400 still fit exactly; with 405 the last place becomes the
    // counting tile, leaving 399 icons and 6 uncounted by icons, and 399 + 6 = 405.
    struct Case {
        std::size_t outputs;
        int columns, rows;
        std::size_t icon_tiles, more;
    } cases[] = {{1, 1, 1, 1, 0}, {3, 2, 2, 3, 0}, {24, 5, 5, 24, 0}, {400, 20, 20, 400, 0}, {405, 20, 20, 399, 6}};
    for (const auto& c : cases) {
        const MontageLayout l = montage_layout(c.outputs);
        EXPECT_EQ(l.columns, c.columns) << c.outputs;
        EXPECT_EQ(l.rows, c.rows) << c.outputs;
        EXPECT_EQ(l.icon_tiles, c.icon_tiles) << c.outputs;
        EXPECT_EQ(l.more, c.more) << c.outputs;
    }

    TempDir dir;
    ContactSheet sheet;
    sheet.folder = dir.path();
    sheet.mode = BatchMode::fixed;
    sheet.outputs.resize(405);  // files that are not there: empty boxes
    const Image m = contact_sheet_montage(sheet);
    const MontageLayout l = montage_layout(405);
    // Counts the pixels of box i that satisfy pred, each true adding one.
    auto count_in_box = [&](std::size_t i, auto pred) {
        const Point o = l.box_origin(i);
        int n = 0;
        for (int y = o.y; y < o.y + MontageLayout::BOX; ++y)
            for (int x = o.x; x < o.x + MontageLayout::BOX; ++x) n += pred(m.pixel(x, y));
        return n;
    };
    auto not_box = [](Rgba p) { return p != MONTAGE_BOX; };
    EXPECT_EQ(count_in_box(0, not_box), 0);
    // Box 398 is the last one meant for an icon and must be plain, while 399 holds the drawn
    // count. Together they pin down where the icons stop.
    EXPECT_EQ(count_in_box(398, not_box), 0);
    EXPECT_GT(count_in_box(399, not_box), 300) << "the \"+6\" tile";
}

TEST(ContactSheet, TheWindowsChoiceIsOnUnlessTheSettingsSayOff) {
    ojson settings = ojson::object();
    EXPECT_TRUE(contact_sheet_wanted(settings));
    // Settings that aren't even an object count as having no choice stored, so the answer is still
    // on.
    EXPECT_TRUE(contact_sheet_wanted(ojson::array()));
    set_contact_sheet_wanted(settings, false);
    // The exact text pins the stored key and shows that nothing else is written.
    EXPECT_EQ(settings.dump(), R"({"batch_contact_sheet":false})");
    EXPECT_FALSE(contact_sheet_wanted(settings));
    set_contact_sheet_wanted(settings, true);
    EXPECT_TRUE(contact_sheet_wanted(settings));
}

}  // namespace
}  // namespace elvarin
