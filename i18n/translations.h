#pragma once
// The message catalogue `TRANSLATIONS`, read only: one table per language, in
// the order of SUPPORTED_LANGS. Interface code fetches texts through `t`
// (messages.h); this view is for tools that list the whole catalogue.
#include <optional>
#include <span>
#include <string_view>

namespace elvarin {

struct MessageEntry {
    std::string_view key;
    std::string_view text;
};

struct LanguageTable {
    std::string_view lang;
    std::span<const MessageEntry> entries;  // catalogue order, French first
};

// Every language of the catalogue.
std::span<const LanguageTable> TRANSLATIONS();

// The entries of one language; empty for a code the catalogue does not hold.
std::span<const MessageEntry> translation_table(std::string_view lang);

// The text of one key in one language, without any fallback.
std::optional<std::string_view> translation_text(std::string_view lang, std::string_view key);

}  // namespace elvarin
