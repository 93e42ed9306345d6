/*
 * Checks how a typed name is reduced to a key and how a list of names is searched with it. One
 * test runs match_name over a table of spellings against four names; the other pins the exact text
 * name_key returns, so a change to the key rules shows up in both.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/name_match.h"

using elvarin::match_name;
using elvarin::name_key;

// Users type names as they see them, as file-name slugs or in capitals; one
// key serves them all, and nothing that merely resembles a name matches.
TEST(NameMatch, EveryUsualSpellingNamesTheSameDesign) {
    const std::vector<std::string_view> names = {"Pulse Sonar", "Etoiles", "Carre arrondi + badge", "Halo classique"};
    struct Case {
        const char* given;
        const char* want;  // "" for no match
    } cases[] = {
        {"Pulse Sonar", "Pulse Sonar"},
        {"pulse sonar", "Pulse Sonar"},
        {"PULSE_SONAR", "Pulse Sonar"},
        {"Pulse_Sonar", "Pulse Sonar"},
        {"  pulse--sonar!", "Pulse Sonar"},
        {"Étoiles", "Etoiles"},
        {"etoiles", "Etoiles"},
        {"carre_arrondi_badge", "Carre arrondi + badge"},
        {"Carré arrondi + badge", "Carre arrondi + badge"},
        {"halo-classique", "Halo classique"},
        {"pulsesonar", ""},
        {"Pulse", ""},
        {"", ""},
        {"+ - _", ""},
    };
    for (const auto& c : cases) {
        const auto got = match_name(c.given, names);
        // An empty want means the result must hold no value. Otherwise value_or turns a missing
        // match into "(none)", so the case fails with a readable message.
        if (*c.want == '\0')
            EXPECT_FALSE(got) << c.given;
        else
            EXPECT_EQ(got.value_or("(none)"), c.want) << c.given;
    }
}

TEST(NameMatch, KeyIsLowerCaseWordsJoinedByOneUnderscore) {
    EXPECT_EQ(name_key("Carre arrondi + badge"), "carre_arrondi_badge");
    EXPECT_EQ(name_key("__Double   cercle__"), "double_cercle");
    EXPECT_EQ(name_key("Épingle"), "epingle");
    // Accents are folded, as in "Épingle", but ß is kept as it is, not spelled "ss".
    EXPECT_EQ(name_key("Weiß 2"), "weiß_2");
    EXPECT_EQ(name_key("..."), "");
}
