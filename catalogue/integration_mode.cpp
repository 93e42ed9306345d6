/*
 * Turns an integration mode into its stored word and back; any other spelling, case included,
 * parses to no value.
 */
#include "catalogue/integration_mode.h"

namespace elvarin {

std::string_view mode_name(IntegrationMode mode) { return mode == IntegrationMode::admin ? "admin" : "user"; }

std::optional<IntegrationMode> parse_integration_mode(std::string_view text) {
    if (text == "admin") return IntegrationMode::admin;
    if (text == "user") return IntegrationMode::user;
    return std::nullopt;
}

}  // namespace elvarin
