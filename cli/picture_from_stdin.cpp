// A picture given as "-": read whole from standard input into a private
// temporary folder, named by the format its first bytes show, so the intake
// (which tells SVG from raster by name) reads it as any other picture.
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "cli/picture_input.h"
#include "platform/files.h"

namespace elvarin::cli {

namespace fs = std::filesystem;

namespace {

struct Signature {
    std::string_view extension;
    bool (*matches)(std::string_view head);
};

bool starts(std::string_view head, std::string_view magic) { return head.substr(0, magic.size()) == magic; }

// An SVG document starts with markup (an XML declaration, a comment, a
// doctype or the element itself), maybe after a byte order mark and spaces;
// the helper program checks the rest.
bool looks_like_svg(std::string_view head) {
    if (starts(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
    while (!head.empty() && std::strchr(" \t\r\n", head.front())) head.remove_prefix(1);
    return starts(head, "<") && head.find("<svg") != std::string_view::npos;
}

constexpr Signature SIGNATURES[] = {
    {".png", [](std::string_view h) { return starts(h, "\x89PNG\r\n\x1a\n"); }},
    {".jpg", [](std::string_view h) { return starts(h, "\xFF\xD8\xFF"); }},
    {".webp", [](std::string_view h) { return starts(h, "RIFF") && h.size() >= 12 && h.substr(8, 4) == "WEBP"; }},
    {".svg", looks_like_svg},
};

// The folder and what is in it go when the program ends.
class StdinFolder {
public:
    StdinFolder() {
        std::random_device random;
        for (int attempt = 0; attempt < 16; ++attempt) {
            fs::path candidate = fs::temp_directory_path() / ("elvarin-stdin-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) {
                fs::permissions(candidate, fs::perms::owner_all, ec);
                path_ = candidate;
                return;
            }
        }
        throw std::runtime_error("cannot make a temporary folder for the picture read from standard input");
    }
    ~StdinFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::string read_standard_input() {
    std::string bytes;
    char buffer[1 << 16];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
        bytes.append(buffer, n);
        if (bytes.size() > MAX_PICTURE_FILE_BYTES)
            throw std::runtime_error("the picture on standard input is larger than " +
                                     std::to_string(MAX_PICTURE_FILE_BYTES >> 20) + " MB");
    }
    if (std::ferror(stdin)) throw std::runtime_error("cannot read the picture from standard input");
    return bytes;
}

}  // namespace

fs::path picture_argument(const std::string& argument) {
    if (argument != "-") return fs::path(argument);
    const std::string bytes = read_standard_input();
    const std::string_view head = std::string_view(bytes).substr(0, 4096);
    for (const Signature& s : SIGNATURES) {
        if (!s.matches(head)) continue;
        static const StdinFolder folder;
        const fs::path file = folder.path() / ("stdin" + std::string(s.extension));
        write_file_atomic(file, bytes);
        return file;
    }
    throw std::runtime_error(bytes.empty() ? "no picture on standard input (it is empty)"
                                           : "the data on standard input is no PNG, JPEG, WebP or SVG picture");
}

}  // namespace elvarin::cli
