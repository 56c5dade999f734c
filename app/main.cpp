#include "app/frame/StartWindow.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    StartWindow window;
    window.show();
    return app.exec();
}
