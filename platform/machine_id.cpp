/*
 * Reads candidate files in the order given and returns the first one that has content left after
 * trimming, in upper case. A file that cannot be read or holds only white space passes the turn to
 * the next.
 */
#include "platform/machine_id.h"

#include <cctype>

#include "platform/files.h"

namespace fs = std::filesystem;

namespace elvarin {

namespace {
// A machine identifier is 32 hexadecimal digits; anything far longer is not one.
constexpr std::uintmax_t MACHINE_ID_FILE_BYTES = 4096;
}  // namespace

std::optional<std::string> machine_id_from(const std::vector<fs::path>& files) {
    for (const auto& f : files) {
        std::string id;
        try {
            // The size limit keeps an unexpectedly large file from being loaded whole.
            id = read_file_bytes(f, MACHINE_ID_FILE_BYTES);
        } catch (const FileReadError&) {
            continue;
        }
        // isspace is defined only for unsigned char values and EOF, so a plain char, which may be
        // negative, is cast first.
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
