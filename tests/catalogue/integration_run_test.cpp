/*
 * Follows an integration from the dialog's form to the files on disk. check_integration_form turns
 * a form into either an error key or a plan; the plan then drives run_integration and is what
 * remember_integration_run stores in the settings. initial_integration_form goes the other way,
 * from saved settings to a form. The tests work on a throwaway catalogue root or a scoped
 * application data folder, which has to exist before the form is checked or the run starts.
 */
#include <gtest/gtest.h>

#include "catalogue/castrelle_root.h"
#include "catalogue/integration_run.h"
#include "catalogue_fixture.h"

namespace elvarin {
namespace {

using namespace elvarin::testing;

// The least that passes as a catalogue root here: an icons folder holding an index.json with an
// empty list.
struct Installation {
    // Declared before root, which is computed from it; members are initialised in this order.
    TempDir dir;
    std::string root;
    Installation() : root((dir / "01-Castrelle").string()) {
        fs::create_directories(dir / "01-Castrelle" / "icons");
        write_file(dir / "01-Castrelle" / "icons" / "index.json", "[]");
    }
};

TEST(IntegrationRun, ChecksInTheDialogsOrder) {
    Installation inst;
    struct Case {
        IntegrationMode mode;
        bool admin_machine;
        std::string root;
        const char* category;
        const char* error_key;
        std::optional<IntegrationMode> mode_out;  // nothing: no plan
    };
    // An administrator's form is checked for the root first and the category second, so a form
    // wrong in both reports the root. Both fields are trimmed first: a root with spaces around it
    // passes, and a category of two spaces counts as missing. In user mode neither field is
    // required, so "/nowhere" and an empty category still give a plan.
    const Case cases[] = {
        {IntegrationMode::admin, true, "/nowhere", "", "integ_err_root", std::nullopt},  // root before category
        {IntegrationMode::admin, true, "", "tourism", "integ_err_root", std::nullopt},
        {IntegrationMode::admin, true, "  " + inst.root + "  ", "  ", "integ_err_category", std::nullopt},
        {IntegrationMode::admin, true, inst.root, " tourism ", "", IntegrationMode::admin},
        {IntegrationMode::admin, false, "/nowhere", "", "", IntegrationMode::user},  // not an administrator machine: the personal library
        {IntegrationMode::user, true, "/nowhere", "", "", IntegrationMode::user},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(mode_name(c.mode)) + " " + c.root + " " + c.category);
        IntegrationForm form;
        form.mode = c.mode;
        form.root = c.root;
        form.category = c.category;
        const auto check = check_integration_form(form, c.admin_machine);
        EXPECT_EQ(check.error_key, c.error_key);
        // Exactly one of the two comes back: an empty error key goes with a plan, any other key
        // with none.
        EXPECT_EQ(check.plan.has_value(), std::string(c.error_key).empty());
        if (check.plan) {
            EXPECT_EQ(check.plan->mode, c.mode_out);
        }
    }
}

TEST(IntegrationRun, PackCategoryAndConceptNames) {
    Installation inst;
    // Positional: mode, root, pack, category, then the concept name typed for each language. Each
    // value has stray blanks or is blank, to show what trimming leaves.
    IntegrationForm form{IntegrationMode::admin, inst.root + " ", "   ", " tourism ",
                         {{"fr", "  Musée  "}, {"en", ""}, {"es", " Museo "}, {"it", "   "}}};
    auto plan = check_integration_form(form, true).plan;
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->pack_name, "Mes icônes");
    EXPECT_EQ(plan->category, "tourism");
    EXPECT_EQ(plan->root, inst.root);
    ASSERT_TRUE(plan->concept_i18n);
    // Blank "en" and "it" and the absent "de" all take the French name; "es" keeps its own,
    // trimmed.
    EXPECT_EQ(*plan->concept_i18n,
              (ConceptNames{{"fr", "Musée"}, {"en", "Musée"}, {"es", "Museo"}, {"it", "Musée"}, {"de", "Musée"}}));

    form.concept_fields["fr"] = "  ";
    // French is the one name the others depend on. Without it the plan has no concept names at
    // all, even though "es" is still filled in.
    EXPECT_FALSE(check_integration_form(form, true).plan->concept_i18n);
    form.concept_fields["fr"] = "Musée";
    form.mode = IntegrationMode::user;  // names typed in user mode are not used
    plan = check_integration_form(form, true).plan;
    EXPECT_FALSE(plan->concept_i18n);
    form.category = "";
    // In user mode an empty category is allowed, and ids then use "custom" in its place.
    EXPECT_EQ(check_integration_form(form, true).plan->id_category(), "custom");
}

TEST(IntegrationRun, InitialFormFromTheSavedSettings) {
    Installation inst;
    const ojson saved = {{"last_mode", "user"}, {"castrelle_root", " " + inst.root + "/./ "}, {"last_pack_name", "Lieux"}, {"last_category", "tourism"}};
    IntegrationForm form = initial_integration_form(saved, true);
    // The saved choice wins on an administrator machine, which would start in admin mode without
    // one, as a few lines below.
    EXPECT_EQ(form.mode, IntegrationMode::user);
    EXPECT_EQ(form.root, inst.root);  // found, in normalised form
    EXPECT_EQ(form.pack_name, "Lieux");
    EXPECT_EQ(form.category, "tourism");
    EXPECT_EQ(initial_integration_form({{"castrelle_root", inst.root}}, true).mode, IntegrationMode::admin);
    // A saved "admin" cannot bring admin mode to a machine that is not an administrator's, and a
    // category that is not text (3) is read as empty.
    form = initial_integration_form({{"last_mode", "admin"}, {"castrelle_root", " /gone "}, {"last_category", 3}}, false);
    EXPECT_EQ(form.mode, IntegrationMode::user);
    EXPECT_EQ(form.root, " /gone ");  // elsewhere the saved text itself
    EXPECT_EQ(form.category, "");
    // Settings that are not an object give the default form instead of an error.
    EXPECT_EQ(initial_integration_form(ojson::array(), false).root, "");
}

TEST(IntegrationRun, PreviewFollowsTheCategoryField) {
    Sources src;
    const std::vector<IconRecord> records{src.fixed("museum_NE", "noir", "encercle"), src.animated("museum", "gris", "halo")};
    // One name for each record, in the records' order, with the category field trimmed as the form
    // check does.
    EXPECT_EQ(integration_preview_names(records, " tourism "),
              (std::vector<std::string>{"classic_tourism_museum_NE_black_encercle.png", "classic_tourism_museum_gray_halo_anim.apng"}));
    EXPECT_EQ(integration_preview_names(records, "  ")[0], "classic_custom_museum_NE_black_encercle.png");
}

TEST(IntegrationRun, EmptyPackInAdminModeAndRememberedSettings) {
    Installation inst;
    Sources src;
    IntegrationForm form{IntegrationMode::admin, inst.root, "", "tourism", {}};
    const auto plan = *check_integration_form(form, true).plan;
    const auto res = run_integration({src.fixed("m"), src.animated("m", std::nullopt, "halo")}, plan);
    EXPECT_EQ(res.integrated, 2);
    EXPECT_EQ(ojson::parse(read_file(fs::path(inst.root) / "icons" / "index.json"))[0]["pack"], "Mes icônes");
    // The default pack name is chosen first and the animated suffix added to it afterwards, hence
    // "Mes icônes animes".
    EXPECT_EQ(ojson::parse(read_file(fs::path(inst.root) / "icons" / "index_anim.json"))[0]["pack"], "Mes icônes animes");

    ojson settings = ojson::parse(R"({"lang":"en","last_category":"old","other":1})");
    remember_integration_run(settings, plan);
    // A key already present is updated in place ("last_category" stays second), new keys are
    // appended, and settings of other features such as "lang" are kept.
    EXPECT_EQ(settings.dump(), R"({"lang":"en","last_category":"tourism","other":1,"last_mode":"admin","castrelle_root":")" +
                                   inst.root + R"(","last_pack_name":"Mes icônes"})");
}

TEST(IntegrationRun, UserModeWritesThePersonalLibraryWithCustomIds) {
    ScopedAppData appdata;
    Sources src;
    // Asks for admin mode with an unusable root, but the check below is told this is no
    // administrator machine, so the plan falls back to the personal library.
    IntegrationForm form{IntegrationMode::admin, "/nowhere", "", "", {{"fr", "Musée"}}};
    const auto plan = *check_integration_form(form, false).plan;
    const auto res = run_integration({src.fixed("m")}, plan);
    EXPECT_EQ(res.integrated, 1);
    const ojson doc = ojson::parse(read_file(user_icons_root() / "user_icons_index.json"));
    EXPECT_EQ(doc["fixed"][0]["id"], "classic_custom_m");
    // The name comes from the concept "m", not from the typed "Musée": concept names are dropped
    // in user mode.
    EXPECT_EQ(doc["fixed"][0]["name"], "M");
}

}  // namespace
}  // namespace elvarin
