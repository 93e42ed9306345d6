// The application icon built into the program: every hicolor size, rendered
// from the drawn SVG, and the icon of every window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <algorithm>

#include "gui/widgets/dark_style.h"
#include "imaging/codec.h"

namespace elvarin {
namespace {

const int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};

QList<int> sides(const QIcon& icon) {
    QList<int> out;
    for (const QSize& s : icon.availableSizes()) {
        EXPECT_EQ(s.width(), s.height());
        out << s.width();
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ApplicationIcon, EveryHicolorSizeAndEveryWindowCarriesIt) {
    const QList<int> expected(std::begin(ICON_SIZES), std::end(ICON_SIZES));
    EXPECT_EQ(sides(application_icon()), expected);

    apply_application_identity();
    QWidget window;
    EXPECT_EQ(sides(window.windowIcon()), expected);
    EXPECT_EQ(QGuiApplication::desktopFileName(), "app.elvarin.Elvarin");
}

TEST(ApplicationIcon, ThePicturesAreTheSvgRendered) {
    const auto svg = std::filesystem::path(ELVARIN_SOURCE_DIR) / "data/icons/app.elvarin.Elvarin.svg";
    for (int side : {16, 64}) {
        QFile file(QString(":/icons/%1x%1/apps/app.elvarin.Elvarin.png").arg(side));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << side;
        const QByteArray bytes = file.readAll();
        const Image built = decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        EXPECT_TRUE(built == rasterize_svg(svg, side, side)) << side;
        // Not a blank square: the ring and the panel are there.
        EXPECT_GT(built.pixel(side / 2, side / 2).a, 0) << side;
    }
}

}  // namespace
}  // namespace elvarin
