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
    const std::string release = "1.999T7";
    theApp.SetUILanguage();
    ShowStartupSplash(QString::fromStdString(release));
    CMainFrame frame;
    frame.ApplyTitle(QString::fromStdString(FrameTitle(theApp.m_strAppName, release)));
    frame.show();
    return app.exec();
}
