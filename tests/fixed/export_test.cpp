// The fixed export: names, records, the four shapes of an export, the files
// themselves and what happens when one file cannot be written.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixed/fixed_export.h"
#include "fixed/fixed_save.h"
#include "fixed_test_util.h"
#include "platform/settings_file.h"
#include "imaging/codec.h"
#include "imaging/composite.h"
#include "imaging/directions.h"
#include "platform/files.h"
#include "support/test_env.h"

namespace fs = std::filesystem;
using namespace elvarin;
using namespace elvarin::fixed_test;
using elvarin::testing::ScopedAppData;
using elvarin::testing::TempDir;

namespace {

// Tests the fixed export by writing real files and reading them back. An export takes the pixels,
// a source path that supplies the name, and a FixedParams; it returns an ExportOutcome whose
// file_names and records follow the order of writing. In a family export, variants multiplies the
// files by three colours and rotate by eight directions, giving 3, 8 or 24 here. Family exports
// also store their folder in the settings, and the tests that run them set up a ScopedAppData
// first.
const fs::path LOGO = "/pictures/logo.png";

// Opens each file through the path in its record, so it also proves that the recorded paths lead
// to readable pictures.
void expect_all_128(const ExportOutcome& out) {
    for (const auto& r : out.records) {
        Image img = decode_image_file(r.path);
        EXPECT_EQ(img.width(), 128) << r.path;
        EXPECT_EQ(img.height(), 128) << r.path;
    }
}

}  // namespace

TEST(FixedNames, StemSlugAndFileNames) {
    EXPECT_EQ(fixed_stem(LOGO), "logo");
    // Only the last extension is removed, and an empty path falls back to "icone" so that a file
    // name can still be built.
    EXPECT_EQ(fixed_stem("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(fixed_stem(""), "icone");
    const std::pair<const char*, const char*> slugs[] = {
        {"Masque circulaire + badge", "Masque_circulaire_+_badge"},
        {"Halo classique", "Halo_classique"},
        {"Pin localisation", "Pin_localisation"},
        {"Double cercle", "Double_cercle"},
        {"Carre arrondi", "Carre_arrondi"},
        {"Hexagone", "Hexagone"},
        {"Carre arrondi + badge", "Carre_arrondi_+_badge"},
    };
    for (auto [type, slug] : slugs) {
        FixedParams p;
        p.frame_type = type;
        // Blanks become underscores but the "+" stays, so file names differ from the short form
        // "carre_arrondi_badge" that the command line also accepts.
        EXPECT_EQ(fixed_frame_slug(p), slug);
    }
    FixedParams off;
    // With the frame off, the type still set in the parameters is ignored and a fixed word takes
    // its place.
    off.frame_on = false;
    EXPECT_EQ(fixed_frame_slug(off), "sans_encadrement");
    // The order is stem, frame, direction, colour. An empty part drops out together with its
    // underscore, so no name gets a double or trailing one.
    EXPECT_EQ(fixed_file_name("logo", "Halo_classique", "", ""), "logo_Halo_classique.png");
    EXPECT_EQ(fixed_file_name("logo", "Halo_classique", "NE", ""), "logo_Halo_classique_NE.png");
    EXPECT_EQ(fixed_file_name("logo", "Halo_classique", "", "gris"), "logo_Halo_classique_gris.png");
    EXPECT_EQ(fixed_file_name("logo", "Halo_classique", "SO", "blanc"), "logo_Halo_classique_SO_blanc.png");
    EXPECT_EQ(fixed_file_name("logo", "sans_encadrement", "N", ""), "logo_sans_encadrement_N.png");
}

TEST(FixedSave, NormalisesToTheCatalogueSize) {
    TempDir dir;
    // A 512 px render and a 128 px one both end as 128 × 128 files.
    for (int size : {128, 512}) {
        Image icon = fixed_render(solid(40, 40), FixedParams{}, {}, {}, size);
        // Saving uses the path exactly as given, even with another extension; adding ".png" is the
        // work of export_fixed_single. Decoding likewise goes by the contents.
        fs::path path = dir / ("icon" + std::to_string(size) + ".bin");
        save_fixed_icon(icon, path);
        Image back = decode_image_file(path);
        EXPECT_EQ(back.width(), 128);
        EXPECT_EQ(back.height(), 128);
    }
    // The ring of the badge type reaches almost to the 6 px margin.
    FixedParams p;
    p.frame_type = "Masque circulaire + badge";
    p.fp1 = 3;
    p.fp2 = 11;
    save_fixed_icon(fixed_render(solid(40, 40), p), dir / "badge.png");
    auto box = visible_bbox(decode_image_file(dir / "badge.png"));
    ASSERT_TRUE(box);
    // Allows 2 px either side of the 6 px margin, since scaling softens the edge of the ring.
    EXPECT_GE(box->left, 4);
    EXPECT_LE(box->left, 8);
    EXPECT_LE(128 - box->right, 8);
    // A picture without pixels has no content to crop, so saving throws instead of writing an
    // empty file.
    EXPECT_THROW(save_fixed_icon(Image(), dir / "empty.png"), std::exception);
}

TEST(FixedSave, MarginIsSixPixelsAt128) {
    TempDir dir;
    // Content from 6 to 121 grows by the 6 px margin to exactly the whole
    // square, so the file is the icon itself; content from 7 to 120 leaves a
    // 126 px crop that has to be scaled. Together they pin the margin to 6.
    auto icon_with_content = [](int from, int to) {
        // Both bounds are included. The colour follows the position, so any scaling shows up in
        // the pixels; the largest value is 121 × 2 = 242, which still fits in a byte.
        Image icon(128, 128);
        for (int y = from; y <= to; ++y)
            for (int x = from; x <= to; ++x) icon.set_pixel(x, y, Rgba{std::uint8_t(x * 2), std::uint8_t(y * 2), 90, 255});
        return icon;
    };
    // Here 116 px of content plus 2 × 6 is 128. A margin of 5 would crop to 126 px and scale,
    // which breaks this equality.
    Image exact = icon_with_content(6, 121);
    save_fixed_icon(exact, dir / "exact.png");
    EXPECT_EQ(decode_image_file(dir / "exact.png"), exact);
    // Here 114 + 2 × 6 is 126. A margin of 7 would reach 114 + 14 = 128 and leave the icon
    // unscaled, which breaks the inequality below.
    Image scaled = icon_with_content(7, 120);
    save_fixed_icon(scaled, dir / "scaled.png");
    Image back = decode_image_file(dir / "scaled.png");
    EXPECT_EQ(back.width(), 128);
    EXPECT_NE(back, scaled);
}

TEST(FixedExport, SingleFileAppendsPngAndBuildsOneRecord) {
    TempDir dir;
    FixedParams p;
    // The target has no extension, so ".png" is added and the outcome reports the final name.
    ExportOutcome out = export_fixed_single(solid(40, 40), dir / "icon", LOGO, p);
    ASSERT_TRUE(out.ok()) << out.error;
    ASSERT_EQ(out.file_names, std::vector<std::string>{"icon.png"});
    ASSERT_EQ(out.records.size(), 1u);
    const IconRecord& r = out.records[0];
    EXPECT_EQ(r.path, path_to_utf8(dir / "icon.png"));
    EXPECT_EQ(r.concept_name, "logo");
    EXPECT_EQ(r.color_fr, std::nullopt);
    EXPECT_FALSE(r.animated);
    EXPECT_EQ(r.frame_variant, "encercle");
    EXPECT_EQ(out.folder, dir.path());
    // Compared as text, so the order of the keys counts. color_fr is written as null when there is
    // no colour, while other unset fields are left out.
    EXPECT_EQ(record_to_json(r).dump(),
              ojson({{"path", r.path}, {"concept", "logo"}, {"color_fr", nullptr}, {"animated", false},
                     {"frame_variant", "encercle"}})
                  .dump());
    expect_all_128(out);

    // The extension is recognised in any case and kept as typed. The empty source path gives the
    // concept its fallback name.
    ExportOutcome upper = export_fixed_single(solid(40, 40), dir / "ICON.PNG", "", p);
    ASSERT_TRUE(upper.ok()) << upper.error;
    EXPECT_EQ(upper.file_names, std::vector<std::string>{"ICON.PNG"});
    EXPECT_EQ(upper.records[0].concept_name, "icone");
    EXPECT_TRUE(fs::exists(dir / "ICON.PNG"));
    EXPECT_FALSE(fs::exists(dir / "ICON.PNG.png"));
}

TEST(FixedExport, SingleFileFailureIsReported) {
    TempDir dir;
    // The single export does not create parent folders. The failure comes back in the outcome, not
    // as an exception, and a file that was not written leaves neither a name nor a record.
    ExportOutcome out = export_fixed_single(solid(40, 40), dir / "missing" / "deeper" / "x.png", LOGO, FixedParams{});
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.records.empty());
    EXPECT_TRUE(out.file_names.empty());
}

TEST(FixedExport, DirectionsWithFrameOff) {
    TempDir dir;
    ScopedAppData appdata;
    FixedParams p;
    p.frame_on = false;
    p.rotate = true;
    ExportOutcome out = export_fixed_family(solid(40, 20), LOGO, p, dir.path());
    ASSERT_TRUE(out.ok()) << out.error;
    // The order is clockwise from north in steps of 45 degrees, with French letters: O is west.
    // Records and files both follow it.
    const std::vector<std::string> names{
        "logo_sans_encadrement_N.png",  "logo_sans_encadrement_NE.png", "logo_sans_encadrement_E.png",
        "logo_sans_encadrement_SE.png", "logo_sans_encadrement_S.png",  "logo_sans_encadrement_SO.png",
        "logo_sans_encadrement_O.png",  "logo_sans_encadrement_NO.png"};
    EXPECT_EQ(out.file_names, names);
    const char* codes[] = {"N", "NE", "E", "SE", "S", "SO", "O", "NO"};
    ASSERT_EQ(out.records.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(out.records[i].path, path_to_utf8(dir / names[i]));
        EXPECT_EQ(out.records[i].concept_name, std::string("logo_") + codes[i]);
        EXPECT_EQ(out.records[i].color_fr, std::nullopt);
        // The record's word for a frame that is off differs from the one in the file name:
        // "sans_cadre" here, "sans_encadrement" there.
        EXPECT_EQ(out.records[i].frame_variant, "sans_cadre");
        EXPECT_FALSE(out.records[i].animated);
    }
    expect_all_128(out);
    // A family export remembers its folder in the settings under this key; the empty string is
    // only the fallback for an absent entry.
    EXPECT_EQ(load_settings().value("last_batch_output_dir", ""), path_to_utf8(dir.path()));
    // A wide picture turned a quarter is tall: the east file differs from the north one.
    EXPECT_NE(read_file_bytes(dir / names[0]), read_file_bytes(dir / names[2]));
}

TEST(FixedExport, VariantsAreSilhouettesInTheirColour) {
    TempDir dir;
    ScopedAppData appdata;
    FixedParams p;  // tint off: the variants force it on
    p.variants = true;
    // A frame without glow, so icon and frame make one flat colour (a glow fades toward black).
    p.frame_type = "Hexagone";
    p.fp1 = 10;
    p.fp2 = 2;
    ExportOutcome out = export_fixed_family(motley(), LOGO, p, dir.path());
    ASSERT_TRUE(out.ok()) << out.error;
    EXPECT_EQ(out.file_names, (std::vector<std::string>{"logo_Hexagone_noir.png", "logo_Hexagone_gris.png",
                                                        "logo_Hexagone_blanc.png"}));
    const Rgba colours[] = {{0, 0, 0, 255}, {0x80, 0x80, 0x80, 255}, {255, 255, 255, 255}};
    const char* words[] = {"noir", "gris", "blanc"};
    ASSERT_EQ(out.records.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out.records[i].concept_name, "logo");
        EXPECT_EQ(out.records[i].color_fr, std::optional<std::string>(words[i]));
        EXPECT_EQ(out.records[i].frame_variant, "encercle");
        // Black and white are exact wherever something shows; grey stays a pure grey.
        // Lanczos overshoot at a sharp edge may lift a grey pixel (more so after the
        // second resize of the normalisation), but never tints it.
        auto in_colour = [&](Rgba c) {
            // Unequal channels mean a tint and fail for every colour. After that, grey (i == 1)
            // may be off by one step, 127 to 129, while black and white must match exactly.
            if (c.r != c.g || c.g != c.b) return false;
            return i == 1 ? std::abs(c.r - 0x80) <= 1 : c.r == colours[i].r;
        };
        // fixed_render is called directly here, without the export that forces the tint, so the
        // test switches it on itself and passes the variant's colour for both icon and frame.
        FixedParams tinted = p;
        tinted.tint = true;
        std::string hex(COLOUR_VARIANTS[i].hex);
        Image render = fixed_render(motley(), tinted, hex, hex);
        Image img = decode_image_file(out.records[i].path);
        int opaque = 0;
        // Checks the render before normalisation and the file after it, so the failure text can
        // say at which stage a colour went wrong.
        for (const Image* im : {&render, &img})
            for (int y = 0; y < 128; ++y)
                for (int x = 0; x < 128; ++x) {
                    Rgba c = im->pixel(x, y);
                    // A fully transparent pixel shows no colour, so its channels are not judged.
                    if (c.a == 0) continue;
                    if (im == &img && c.a >= 250) ++opaque;
                    ASSERT_TRUE(in_colour(c)) << words[i] << (im == &img ? " file" : " render") << " at " << x
                                              << "," << y << ": " << show(c);
                }
        // Without this count an empty picture would pass the colour check. 2000 is about an eighth
        // of the 16384 pixels.
        EXPECT_GT(opaque, 2000) << words[i];
    }
    expect_all_128(out);
    // The caller's set is untouched: the forced tint lasted only for the export.
    EXPECT_FALSE(p.tint);
}

TEST(FixedExport, DirectionsKeepTheTabColours) {
    TempDir dir;
    ScopedAppData appdata;
    FixedParams p;
    p.rotate = true;
    p.tint = true;
    p.icon_hex = "#ff0000";
    p.frame_type = "Carre arrondi";
    p.fp1 = 14;
    p.fp2 = 2;
    ExportOutcome out = export_fixed_family(solid(40, 40), LOGO, p, dir.path());
    ASSERT_TRUE(out.ok()) << out.error;
    ASSERT_EQ(out.records.size(), 8u);
    for (const auto& r : out.records) {
        Image img = decode_image_file(r.path);
        // The centre is covered by the plain square in every direction, so it has to show the tint
        // each time; the tolerance of 2 leaves room for resampling.
        EXPECT_TRUE(near(img.pixel(64, 64), Rgba{255, 0, 0, 255}, 2)) << r.path;
        // A tint chosen by the user is not a colour variant, so the record carries no colour word.
        EXPECT_EQ(r.color_fr, std::nullopt);
    }
}

TEST(FixedExport, VariantsAndDirectionsWriteVariantByVariant) {
    TempDir dir;
    ScopedAppData appdata;
    FixedParams p;
    p.variants = true;
    p.rotate = true;
    ExportOutcome out = export_fixed_family(solid(8, 8), "", p, dir.path());
    ASSERT_TRUE(out.ok()) << out.error;
    ASSERT_EQ(out.file_names.size(), 24u);
    // The index is colour × 8 + direction: 8 starts grey at N, and 21 = 2 × 8 + 5 is white at SO.
    EXPECT_EQ(out.file_names[0], "icone_Halo_classique_N_noir.png");
    EXPECT_EQ(out.file_names[1], "icone_Halo_classique_NE_noir.png");
    EXPECT_EQ(out.file_names[8], "icone_Halo_classique_N_gris.png");
    EXPECT_EQ(out.file_names[21], "icone_Halo_classique_SO_blanc.png");
    EXPECT_EQ(out.file_names[23], "icone_Halo_classique_NO_blanc.png");
    EXPECT_EQ(out.records[21].concept_name, "icone_SO");
    EXPECT_EQ(out.records[21].color_fr, std::optional<std::string>("blanc"));
    // Counts what is really in the folder, so two files sharing a name or a leftover temporary
    // file would show.
    std::size_t written = std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator());
    EXPECT_EQ(written, 24u);
}

TEST(FixedExport, StopsAtTheFirstFailureAndKeepsWhatWasWritten) {
    TempDir dir;
    ScopedAppData appdata;
    // A folder with the third file's name makes that one write fail.
    fs::create_directory(dir / "logo_Halo_classique_E.png");
    FixedParams p;
    p.rotate = true;
    // East comes third, after N and NE, so exactly two files precede the failure.
    ExportOutcome out = export_fixed_family(solid(20, 20), LOGO, p, dir.path());
    EXPECT_FALSE(out.ok());
    // The outcome reports an error and the finished files together, so a caller must not take a
    // failed export for an empty one.
    EXPECT_EQ(out.file_names, (std::vector<std::string>{"logo_Halo_classique_N.png", "logo_Halo_classique_NE.png"}));
    EXPECT_EQ(out.records.size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "logo_Halo_classique_NE.png"));
    // SE comes right after the failing file; its absence shows that the export stopped there
    // instead of skipping one file.
    EXPECT_FALSE(fs::exists(dir / "logo_Halo_classique_SE.png"));
}
