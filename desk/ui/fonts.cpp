/*
 * Picks installed font families from fixed wish lists and maps the face names used in the window
 * texts onto them. The order of the wishes decides, not the order of the installed list:
 * FirstInstalledFamily checks one wish against every installed family before it tries the next
 * wish. InstallFontSubstitutes looks up each of the three families once and installs substitutions
 * only for those it found.
 */
#include "ui/fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace desk::ui {

QString FirstInstalledFamily(const QStringList& wishes, const QStringList& installed) {
    // Example: wishes {"A","B"} against installed {"b","a"} give "a". The first wish wins, and the
    // family comes back as the installed list spells it.
    for (const QString& wish : wishes)
        for (const QString& family : installed)
            if (family.compare(wish, Qt::CaseInsensitive) == 0) return family;
    return {};
}

namespace {

// Wish lists in order of preference. The same family may appear in more than one list, so two of
// the three faces can end up the same.
const QStringList kSongWishes = {"Noto Serif CJK SC", "Source Han Serif SC", "AR PL UMing CN",  "Noto Serif CJK TC",
                                 "Noto Serif CJK JP", "WenQuanYi Zen Hei",   "Noto Sans CJK SC"};
const QStringList kHeiWishes = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei",
                                "Noto Sans CJK TC", "Noto Sans CJK JP",   "Droid Sans Fallback"};
const QStringList kLatinWishes = {"Liberation Sans", "Arimo",    "DejaVu Sans",
                                  "Noto Sans",       "FreeSans", "Noto Sans CJK SC"};

// Asks the font database on every call, so the result reflects the families installed at that
// moment.
QString Pick(const QStringList& wishes) { return FirstInstalledFamily(wishes, QFontDatabase::families()); }

}  // namespace

QString SongFamily() { return Pick(kSongWishes); }
QString HeiFamily() { return Pick(kHeiWishes); }
QString LatinSansFamily() { return Pick(kLatinWishes); }

void InstallFontSubstitutes() {
    const QString song = SongFamily();
    const QString hei = HeiFamily();
    const QString latin = LatinSansFamily();
    if (!song.isEmpty()) {
        QFont::insertSubstitution(QStringLiteral("宋体"), song);
        QFont::insertSubstitution(QStringLiteral("SimSun"), song);
    }
    if (!hei.isEmpty()) {
        QFont::insertSubstitution(QStringLiteral("黑体"), hei);
        QFont::insertSubstitution(QStringLiteral("SimHei"), hei);
    }
    if (!latin.isEmpty()) QFont::insertSubstitution(QStringLiteral("Arial"), latin);
    // The application font is set only when a widgets QApplication is running. Under a bare core
    // or GUI application the cast gives null, and only the substitutions are installed.
    if (!hei.isEmpty() && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QFont font(hei);
        font.setPointSizeF(9);
        QApplication::setFont(font);
    }
}

}  // namespace desk::ui
