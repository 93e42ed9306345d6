#pragma once
// Private to the catalogue: each language's table lives in its own file
// (translations_<code>.cpp) as plain data.
#include <span>

#include "i18n/translations.h"

namespace elvarin::detail {

std::span<const MessageEntry> translations_fr();
std::span<const MessageEntry> translations_en();
std::span<const MessageEntry> translations_es();
std::span<const MessageEntry> translations_it();
std::span<const MessageEntry> translations_de();

}  // namespace elvarin::detail
