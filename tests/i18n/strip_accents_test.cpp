/*
 * Checks strip_accents against a table of inputs and outputs, plus one malformed input.
 */
#include <gtest/gtest.h>

#include <utility>

#include "i18n/strip_accents.h"

using elvarin::strip_accents;

TEST(StripAccents, DecomposedMarksGoLettersWithoutADecompositionStay) {
    // The ligature ﬁ splits into two letters by compatibility decomposition, while ß and œ have no
    // decomposition and stay.
    const std::pair<const char*, const char*> cases[] = {
        {"Zone réservée", "Zone reservee"},
        {"Weiß", "Weiß"},
        {"œuvre", "œuvre"},
        {"ﬁlm", "film"},
        {"Musée d'art", "Musee d'art"},
        {"ÀÉÎÕÜ ç ñ", "AEIOU c n"},
        {"Ångström", "Angstrom"},
        {"", ""},
        {"plain text, 42!", "plain text, 42!"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(strip_accents(in), out) << in;
    // A stray invalid byte costs that byte only, not the text.
    EXPECT_EQ(strip_accents("caf\xC3\xA9\xFF"), "cafe\xEF\xBF\xBD");
}
