#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("鹤溪象棋：主窗口正在建设中"));
    window.setWindowTitle(QStringLiteral("chessdesk"));
    window.setAlignment(Qt::AlignCenter);
    window.resize(640, 480);
    window.show();
    return app.exec();
}
