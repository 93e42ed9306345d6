#pragma once
// Private to i18n: the settings writers without their debug-log report, for
// the language choice, whose save failures are deliberately silent.
#include <functional>
#include <string>

#include "platform/settings_file.h"

namespace elvarin::detail {

// Write the whole object / change it under the lock; return the system's
// error text, empty on success. Never throw.
std::string store_integration_settings(const ojson& settings) noexcept;
std::string change_settings_file(const std::function<void(ojson&)>& change) noexcept;

}  // namespace elvarin::detail
