#include "app/core/BaseApp.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameMessageBox.h"
#include "app/frame/FrameStartup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstallFrameMessageBox();
    theApp.SetUILanguage();
    CMainFrame frame;
    frame.ApplyTitle(QString::fromStdString(FrameTitle(theApp.m_strAppName, "1.999T7")));
    frame.show();
    return app.exec();
}
