/*
 * Starts a QApplication from a made-up argument list, shows the start window, and checks its title
 * and that grabbing it gives a non-empty picture.
 */
#include "app/frame/StartWindow.h"

#include <QApplication>
#include <gtest/gtest.h>

TEST(StartWindow, ShowsTheTitleAndPaints) {
    int argc = 1;
    char name[] = "orx_frame_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    StartWindow window;
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("ORX (1.999T7)"));
    const QPixmap shot = window.grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_GT(shot.width(), 0);
}
