#include "platform/machine_id.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace elvarin {

std::optional<std::string> machine_id_from(const std::vector<fs::path>& files) {
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        if (!in) continue;
        std::ostringstream ss;
        ss << in.rdbuf();
        std::string id = ss.str();
        auto space = [](unsigned char c) { return std::isspace(c) != 0; };
        while (!id.empty() && space(static_cast<unsigned char>(id.back()))) id.pop_back();
        std::size_t b = 0;
        while (b < id.size() && space(static_cast<unsigned char>(id[b]))) ++b;
        id.erase(0, b);
        if (id.empty()) continue;
        for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return id;
    }
    return std::nullopt;
}

std::optional<std::string> machine_id() {
    return machine_id_from({"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

}  // namespace elvarin
