// The GUI test program: one QApplication (offscreen), then GoogleTest.
#include <gtest/gtest.h>

#include <QApplication>

#include "i18n/lang.h"

int main(int argc, char** argv) {
    // Test discovery runs the program outside ctest's environment too.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // The expected texts below are English catalogue texts or fixed French ones.
    elvarin::set_lang("en");
    return RUN_ALL_TESTS();
}
