// chessdesk: the program folder is the folder of the executable; the main window does the rest.
#include <QApplication>

#include "ui/main_window.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chessdesk"));
    // Closing the main window ends the program once its shutdown has run.
    QApplication::setQuitOnLastWindowClosed(true);
    desk::ui::MainWindow window(desk::ui::ExecutableFolder());
    window.show();
    return app.exec();
}
