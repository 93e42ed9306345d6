#include <gtest/gtest.h>

#include <string>

#include "platform/portable_name.h"

// Names a library copied to Windows could not hold are made safe the same
// way on every system; ordinary names are left alone.
TEST(PortableName, WindowsReservedNamesAndCharactersAreMadeSafe) {
    const std::pair<const char*, const char*> cases[] = {
        {"arrow_Elvarin_Halo.png", "arrow_Elvarin_Halo.png"},
        {"plain_name-1.2 (é).png", "plain_name-1.2 (é).png"},
        {"<a|b>x?y*z\"q\".png", "_a_b_x_y_z_q_.png"},
        {"con.png", "con_.png"},
        {"LPT1.png", "LPT1_.png"},
        {"nul.tar.png", "nul_.tar.png"},
        {"com10.png", "com10.png"},
        {"ends with dots.. ", "ends with dots___"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(elvarin::portable_file_name(in), out) << in;
}
