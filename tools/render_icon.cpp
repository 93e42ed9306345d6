// Renders the application icon's SVG into the hicolor PNG sizes, with the
// same SVG rasteriser the program uses for pictures:
//
//   elvarin-render-icon ICON.svg OUT_DIR NAME SIZE...
//
// writes OUT_DIR/SIZExSIZE/apps/NAME.png for every SIZE (whole or not at all).
#include <charconv>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "imaging/codec.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::cerr << "Usage: elvarin-render-icon ICON.svg OUT_DIR NAME SIZE...\n";
        return 2;
    }
    const std::filesystem::path svg = argv[1];
    const std::filesystem::path out_dir = argv[2];
    const std::string name = argv[3];
    try {
        for (int i = 4; i < argc; ++i) {
            const std::string_view text(argv[i]);
            int size = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
            if (ec != std::errc() || end != text.data() + text.size() || size < 1 || size > 4096) {
                std::cerr << "elvarin-render-icon: bad size " << text << '\n';
                return 2;
            }
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            const std::filesystem::path target = out_dir / folder / "apps" / (name + ".png");
            std::filesystem::create_directories(target.parent_path());
            elvarin::write_png_file(elvarin::rasterize_svg(svg, size, size), target);
        }
    } catch (const std::exception& e) {
        std::cerr << "elvarin-render-icon: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
