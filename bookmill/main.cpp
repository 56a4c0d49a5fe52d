// bookmill: with arguments a command-line converter, without them the converter window.
#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "command_line.h"
#include "main_window.h"

// Any argument selects the command line, which runs without a QApplication; its return value is
// the exit status.
int main(int argc, char** argv) {
    if (argc > 1) {
        const std::vector<std::string> args(argv + 1, argv + argc);
        // The last argument tells whether stderr is a terminal.
        return bookmill::RunCommandLine(args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ylobk"));
    bookmill::MainWindow window;
    window.show();
    return app.exec();
}
