#include "FrameTestSupport.h"
#include "app/frame/CMainFrame.h"

#include <gtest/gtest.h>

TEST(MainFrame, Builds) {
    TestApp();
    CMainFrame frame;
    EXPECT_EQ(frame.GetZoomScale(), 50.0);
}
