#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameMessageBox.h"
#include "app/frame/FrameStartup.h"
#include "app/frame/StartupSplash.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallFrameMessageBox();
    // The configuration, folders, databases and project join this sequence
    // with the application object's start-up steps.
    theApp.InitAppIdentity();
    ShowStartupSplash(QString::fromStdString(theApp.m_strRelease));
    CMainFrame frame;
    frame.ApplyTitle(QString::fromStdString(FrameTitle(theApp.m_strAppName, theApp.m_strRelease)));
    frame.show();
    return app.exec();
}
