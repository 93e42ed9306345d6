#pragma once
// Where an integration writes: the official library of a Castrelle
// installation (administrator machines only) or the personal library.
#include <optional>
#include <string_view>

namespace elvarin {

enum class IntegrationMode { admin, user };

// "admin" / "user": the settings file's and the command line's words.
std::string_view mode_name(IntegrationMode mode);
std::optional<IntegrationMode> parse_integration_mode(std::string_view text);

}  // namespace elvarin
