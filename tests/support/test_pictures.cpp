#include "support/test_pictures.h"

#include "imaging/codec.h"

namespace elvarin::testing {

std::filesystem::path make_shaded_picture(const std::filesystem::path& path, int side, std::uint8_t shade) {
    Image img(side, side);
    for (int y = side / 5; y < side - side / 5; ++y)
        for (int x = side / 4; x < side - side / 6; ++x) img.set_pixel(x, y, {shade, 90, 200, 255});
    std::filesystem::create_directories(path.parent_path());
    write_png_file(img, path);
    return path;
}

}  // namespace elvarin::testing
