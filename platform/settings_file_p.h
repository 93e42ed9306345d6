#pragma once
// Private to i18n: the settings writer without its debug-log report, for the
// language choice, whose save failures are deliberately silent.
#include <string>

#include "platform/settings_file.h"

namespace elvarin::detail {

// Writes the whole object; returns the system's error text, empty on success.
// Never throws.
std::string store_integration_settings(const ojson& settings) noexcept;

}  // namespace elvarin::detail
