// make_icons OUTPUT_FOLDER: draws the program's icon (the same red general as chessdesk.svg) at
// the sizes of the icon theme, as OUTPUT_FOLDER/<n>x<n>/chessdesk.png.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

int main(int argc, char** argv) {
    // Created before the argument check and before any QFont or text drawing, which need a GUI
    // application.
    QGuiApplication app(argc, argv);
    // Exit status is 2 for wrong usage and 1 when an icon file cannot be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons OUTPUT_FOLDER\n");
        return 2;
    }
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Everything is drawn in a 256-unit square scaled to the icon. At 16 pixels the factor is
        // 0.0625, so the radius of 114 becomes about 7 pixels.
        p.scale(size / 256.0, size / 256.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x6b, 0x3f, 0x1a, 90));
        // The shadow disc sits 8 units below the face that is drawn next over it.
        p.drawEllipse(QPointF(128, 132), 114, 114);
        QRadialGradient face(QPointF(108, 95), 180);
        face.setColorAt(0, QColor(0xfb, 0xec, 0xcb));
        face.setColorAt(1, QColor(0xd9, 0xa8, 0x64));
        p.setBrush(face);
        p.setPen(QPen(QColor(0x7a, 0x4a, 0x1c), 6));
        p.drawEllipse(QPointF(128, 124), 114, 114);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xb3, 0x26, 0x1e), 7));
        p.drawEllipse(QPointF(128, 124), 92, 92);
        QFont font(QStringLiteral("Noto Serif CJK SC"));
        font.setPixelSize(108);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRectF(28, 24, 200, 200), Qt::AlignCenter, QStringLiteral("帅"));
        p.end();
        // %2 is filled twice with the size, so size 48 gives OUTPUT_FOLDER/48x48.
        const QString folder = QStringLiteral("%1/%2x%2").arg(QString::fromLocal8Bit(argv[1])).arg(size);
        // The result of mkpath is not checked; a folder that cannot be made shows up as a failed
        // save.
        QDir().mkpath(folder);
        // The first failure ends the run, and the sizes already written stay in place.
        if (!image.save(folder + QStringLiteral("/chessdesk.png"))) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}
