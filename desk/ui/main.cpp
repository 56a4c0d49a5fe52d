// chessdesk [FILE]: the program folder is the folder of the executable, or, installed, the
// user's own folders laid over the shipped data; the main window does the rest. A record named
// on the command line opens once the start-up has run, as a dropped file would.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QStringList>

#include "base/system.h"
#include "ui/main_window.h"
#include "ui/startup.h"

namespace {

// SIGTERM and SIGINT (the session ending, kill, Ctrl+C) close the window the ordinary way, so the
// settings are saved and the engines stopped: the handler only writes a byte the event loop reads.
int signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chessdesk"));
    // Closing the main window ends the program once its shutdown has run.
    QApplication::setQuitOnLastWindowClosed(true);

    // Installed before anything slow, so that a signal during the start-up is not lost: the
    // window closes once the event loop runs.
    const bool signalsCaught = ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) == 0;
    if (signalsCaught) {
        struct sigaction action {};
        action.sa_handler = OnTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &action, nullptr);
        sigaction(SIGINT, &action, nullptr);
    }

    const desk::base::ProgramFolders folders = desk::base::FindProgramFolders(desk::ui::ExecutableFolder());
    if (folders.perUser) {
        std::string error;
        std::error_code ignored;
        std::filesystem::create_directories(folders.settings, ignored);
        if (!desk::base::LayOutUserFolder(folders.shipped, folders.program, &error))
            std::fprintf(stderr, "chessdesk: %s\n", error.c_str());
        desk::base::ProtectShippedFolder(folders.shipped);
    }
    desk::ui::MainWindow window(folders.program, true, nullptr, folders.settings);
    // Qt has taken its own options out of the list; the first remaining argument is the record.
    // It is made absolute now, because the start-up moves into the program folder.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) {
        std::error_code error;
        const std::filesystem::path given(arguments.at(1).toStdString());
        std::filesystem::path absolute = std::filesystem::absolute(given, error);
        window.OpenAtStartup((error ? given : absolute).lexically_normal().string());
    }
    if (signalsCaught) {
        auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window, notifier] {
            char byte = 0;
            [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
            notifier->setEnabled(false);
            window.close();
            // Once the shutdown has run the program ends, also when the signal came while a
            // message box or the start-up had an event loop of its own running.
            if (window.shutDown()) QCoreApplication::quit();
            else notifier->setEnabled(true);
        });
    }
    window.show();
    return app.exec();
}
