// chessdesk [FILE]: the program folder is the folder of the executable; the main window does the
// rest. A record named on the command line opens once the start-up has run, as a dropped file
// would.
#include <filesystem>
#include <system_error>

#include <QApplication>
#include <QStringList>

#include "ui/main_window.h"
#include "ui/startup.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chessdesk"));
    // Closing the main window ends the program once its shutdown has run.
    QApplication::setQuitOnLastWindowClosed(true);
    desk::ui::MainWindow window(desk::ui::ExecutableFolder());
    // Qt has taken its own options out of the list; the first remaining argument is the record.
    // It is made absolute now, because the start-up moves into the working folder.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) {
        std::error_code error;
        const std::filesystem::path given(arguments.at(1).toStdString());
        std::filesystem::path absolute = std::filesystem::absolute(given, error);
        window.OpenAtStartup((error ? given : absolute).lexically_normal().string());
    }
    window.show();
    return app.exec();
}
