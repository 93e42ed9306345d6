#pragma once
// A stable identifier of this machine.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace elvarin {

// The first readable, non-empty identifier among the files, trimmed and upper-cased.
std::optional<std::string> machine_id_from(const std::vector<std::filesystem::path>& files);

// The systemd / D-Bus machine id (/etc/machine-id, else /var/lib/dbus/machine-id),
// trimmed and upper-cased; nothing when neither can be read.
std::optional<std::string> machine_id();

}  // namespace elvarin
