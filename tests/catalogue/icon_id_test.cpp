/*
 * Pins down how the parts of an icon record become an id, a file name, a displayed name and a
 * catalogue entry. One table feeds compute_icon_id and catalogue_name with the same rows, so id
 * and name are checked side by side. The entry test follows the chain a record goes through: the
 * id gives the file name, and both go into the entry of either library. Parts that would make a
 * bad file name must be refused with an exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "catalogue/catalogue_entry.h"
#include "catalogue/catalogue_text.h"
#include "catalogue/icon_id.h"

namespace elvarin {
namespace {

// The rows are filled by position, so the order of the fields matters. `id`, `color_en` and `name`
// are the expected results, the rest is input. `color` is the French word; its English form
// belongs in the id, while the name keeps the French one. `concept_fr` reaches the name but not
// the id.
struct IdCase {
    const char* category;
    const char* concept_name;
    std::optional<std::string> color;
    const char* effect;
    std::optional<std::string> frame;
    bool animated;
    std::optional<std::string> concept_fr;
    const char* id;
    std::optional<std::string> color_en;
    const char* name;
};

// The category is missing here because a record has no place for it; the test hands it to
// compute_icon_id directly. A row without a frame becomes an empty frame_variant.
IconRecord record_of(const IdCase& c) {
    IconRecord r;
    r.path = "/tmp/x";
    r.concept_name = c.concept_name;
    r.color_fr = c.color;
    r.animated = c.animated;
    r.effect_slug = c.effect;
    r.frame_variant = c.frame.value_or("");
    return r;
}

// An id is "classic", the category ("custom" when empty), the concept as written, the English
// colour, then the frame or the effect, with "anim" last for animated icons. So tourism, museum,
// gris, halo gives classic_tourism_museum_gray_halo_anim and the name "Museum (Gris) - Halo". The
// frame sans_cadre adds nothing to either.
TEST(IconId, TableOfIdsAndCatalogueNames) {
    const IdCase cases[] = {
        {"tourism", "museum_NE", "noir", "", "encercle", false, {}, "classic_tourism_museum_NE_black_encercle", "black",
         "Museum ne - Cercle (Noir)"},
        {"tourism", "double_cercle", "noir", "", "encercle", false, {}, "classic_tourism_double_cercle_black", "black",
         "Double cercle - Cercle (Noir)"},
        {"", "museum", {}, "", "sans_cadre", false, {}, "classic_custom_museum", {}, "Museum"},
        {"tourism", "museum", "gris", "halo", {}, true, {}, "classic_tourism_museum_gray_halo_anim", "gray",
         "Museum (Gris) - Halo"},
        {"tourism", "museum", {}, "", {}, true, {}, "classic_tourism_museum_anim", {}, "Museum (Animée)"},
        {"tourism", "museum", "blanc", "", "encercle", false, "Musée d'art", "classic_tourism_museum_white_encercle",
         "white", "Musee d'art - Cercle (Blanc)"},
        // "cercle" in any case keeps the part out of the id, never out of the name.
        {"t", "Cercle_bleu", {}, "", "encercle", false, {}, "classic_t_Cercle_bleu", {}, "Cercle bleu - Cercle"},
        {"t", "encercle_x", {}, "", "encercle", false, {}, "classic_t_encercle_x", {}, "Encercle x - Cercle"},
        {"t", "CERCLE_ÉTÉ", {}, "", "encercle", false, {}, "classic_t_CERCLE_ÉTÉ", {}, "Cercle été - Cercle"},
        // The fixed icon of a concept and its bare animated icon never share an id.
        {"t", "museum", {}, "", "sans_cadre", false, {}, "classic_t_museum", {}, "Museum"},
        {"t", "Élan_N", {}, "", "sans_cadre", false, {}, "classic_t_Élan_N", {}, "Élan n"},
        {"t", " _big  museum_ ", {}, "PULSE", {}, true, {}, "classic_t_ _big  museum_ _PULSE_anim", {},
         "Big  museum - Pulse"},
        {"t", "museum", "blanc", "", "sans_cadre", false, "   ", "classic_t_museum_white", "white", "Museum (Blanc)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The second value is the English colour, empty when the icon has none; the catalogue
        // entry needs it apart from the id.
        const auto [id, en] = compute_icon_id(c.category, c.concept_name, c.color, c.effect, c.frame, c.animated);
        EXPECT_EQ(id, c.id);
        EXPECT_EQ(en, c.color_en);
        // A French concept of nothing but blanks counts as missing, and the name falls back to the
        // concept. Accents go from a given French concept (Musée d'art, Musee d'art) but stay when
        // the concept itself supplies the name (Élan n).
        EXPECT_EQ(catalogue_name(record_of(c), c.concept_fr), c.name);
    }
}

// Takes one fixed and one animated icon through both libraries, to show what the mode changes in
// an entry and what it leaves alone.
TEST(IconId, FileNamesAndEntriesOfBothLibraries) {
    IconRecord fixed;
    fixed.path = "/x/museum_NE.png";
    fixed.concept_name = "museum_NE";
    fixed.color_fr = "noir";
    fixed.frame_variant = "encercle";
    IconRecord anim;
    anim.path = "/x/museum.apng";
    anim.concept_name = "museum";
    anim.color_fr = "gris";
    anim.animated = true;
    anim.effect_slug = "halo";

    const auto [fid, fen] = compute_icon_id("tourism", fixed.concept_name, fixed.color_fr, "", fixed.frame_variant, false);
    const auto [aid, aen] = compute_icon_id("tourism", anim.concept_name, anim.color_fr, "halo", std::nullopt, true);
    // The extension follows the animated flag, not the id, so the same flag must be used for both
    // calls.
    EXPECT_EQ(icon_file_name(fid, false), "classic_tourism_museum_NE_black_encercle.png");
    EXPECT_EQ(icon_file_name(aid, true), "classic_tourism_museum_gray_halo_anim.apng");

    // The official entry puts a subfolder before the file name: navigation for fixed icons,
    // animated for the others, whose pack also gets "animes" added. Comparing the dumped text
    // checks the order of the keys as well as their values.
    const ojson official_fixed = make_catalogue_entry(fixed, IntegrationMode::admin, fid, icon_file_name(fid, false), "N", "Pack", "tourism", fen);
    EXPECT_EQ(official_fixed.dump(),
              R"({"id":"classic_tourism_museum_NE_black_encercle","file":"navigation/classic_tourism_museum_NE_black_encercle.png","name":"N","pack":"Pack","category":"tourism","color":"black","frame":"encercle","fill":null})");
    const ojson official_anim = make_catalogue_entry(anim, IntegrationMode::admin, aid, icon_file_name(aid, true), "A", "Pack", "tourism", aen);
    EXPECT_EQ(official_anim.dump(),
              R"({"id":"classic_tourism_museum_gray_halo_anim","file":"animated/classic_tourism_museum_gray_halo_anim.apng","name":"A","pack":"Pack animes","category":"tourism","color":"gray","frame":null,"fill":null})");
    // The personal library ignores the pack and category passed in: the pack has a fixed French
    // name, the category is null and the file stands without a folder.
    const ojson user_fixed = make_catalogue_entry(fixed, IntegrationMode::user, fid, icon_file_name(fid, false), "N", "Pack", "tourism", fen);
    EXPECT_EQ(user_fixed.dump(-1, ' ', false),
              R"({"id":"classic_tourism_museum_NE_black_encercle","file":"classic_tourism_museum_NE_black_encercle.png","name":"N","pack":"Mes icônes","category":null,"color":"black","frame":"encercle","fill":null})");
    const ojson user_anim = make_catalogue_entry(anim, IntegrationMode::user, aid, icon_file_name(aid, true), "A", "Pack", "", aen);
    EXPECT_EQ(user_anim["pack"], "Mes icônes animées");
    EXPECT_EQ(user_anim["file"], "classic_tourism_museum_gray_halo_anim.apng");
}

TEST(IconId, TextHelpers) {
    EXPECT_EQ(capitalize("hALO"), "Halo");
    // Upper and lower case have to work beyond ASCII, and the letters after the first are lowered.
    EXPECT_EQ(capitalize("élan N"), "Élan n");
    EXPECT_EQ(capitalize(""), "");
    // The bytes C2 A0 are a no-break space in UTF-8, trimmed like the others; the space between x
    // and y stays.
    EXPECT_EQ(trim_text(" \t\xC2\xA0 x y \r\n"), "x y");
}

// The parts end up in a file name, where a separator or ".." could lead out of the library's
// folder. Each row spoils a single part, so an acceptance points at the check that failed.
TEST(IconId, UnsafePartsAreRefused) {
    struct Bad {
        const char* category;
        const char* concept_name;
        std::optional<std::string> color_en;
        const char* effect;
    };
    // Besides separators the rows cover control characters, among them DEL and the two-byte
    // U+0085, and parts made of blanks alone.
    const Bad bad[] = {
        {"t", "../../x", {}, ""},  {"t", "a/b", {}, ""},      {"t", "a\\b", {}, ""},  {"t", "..", {}, ""},
        {"t", "x\ny", {}, ""},     {"t", "x\x7f", {}, ""},    {"t", "x\xC2\x85y", {}, ""}, {"t", "", {}, ""},
        {"t", "   ", {}, ""},      {"a/b", "x", {}, ""},      {" ", "x", {}, ""},     {"..", "x", {}, ""},
        {"t", "x", "../c", ""},    {"t", "x", " ", ""},       {"t", "x", {}, "../h"}, {"t", "x", {}, "h\t"},
        {"t", "x", {}, "  "},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(std::string(b.category) + "|" + b.concept_name + "|" + b.color_en.value_or("") + "|" + b.effect);
        try {
            check_icon_id_parts(b.category, b.concept_name, b.color_en, b.effect);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("Nom d'icône refusé"), std::string::npos) << e.what();
        }
    }
    // An empty category or effect means there is none and is allowed, unlike an empty concept.
    // Dots inside a name are fine too: ".." is refused, "a.b" is not.
    EXPECT_NO_THROW(check_icon_id_parts("", "Élan N", std::string("black"), ""));
    EXPECT_NO_THROW(check_icon_id_parts("tourism", "museum_NE", std::nullopt, "halo"));
    EXPECT_NO_THROW(check_icon_id_parts("tourism", "a.b", std::nullopt, ""));
}

}  // namespace
}  // namespace elvarin
