#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("ylobk"));
    window.setWindowTitle(QStringLiteral("ylobk"));
    window.show();
    return app.exec();
}
