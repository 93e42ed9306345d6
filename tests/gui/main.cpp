// The GUI test program: one QApplication (offscreen), then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>

#include "i18n/lang.h"

int main(int argc, char** argv) {
    // Test discovery runs the program outside ctest's environment too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the program does: Qt adopts the user's locale, numbers keep their point.
    std::setlocale(LC_NUMERIC, "C");
    ::testing::InitGoogleTest(&argc, argv);
    // The expected texts below are English catalogue texts or fixed French ones.
    elvarin::set_lang("en");
    return RUN_ALL_TESTS();
}
