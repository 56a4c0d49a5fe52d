#pragma once
// The window texts were designed for the Windows faces 宋体, 黑体 and Arial. At start-up each of
// these names is mapped to the nearest face installed here, so any font asked for by one of
// those names (and the application's default font) comes out in a face that has the glyphs.
// Nothing fails when none of the wished-for faces is installed: Qt's own fallback remains.
#include <QString>
#include <QStringList>

namespace desk::ui {

// The first of `wishes` that is installed (compared ignoring case), else "".
QString FirstInstalledFamily(const QStringList& wishes, const QStringList& installed);

// The face chosen for 宋体, 黑体 and Arial from the installed families.
QString SongFamily();
QString HeiFamily();
QString LatinSansFamily();

// Installs the substitutions 宋体/SimSun -> Song face, 黑体/SimHei -> Hei face, Arial -> Latin
// sans, and makes the Hei face (9 pt) the application's font. Needs a QGuiApplication.
void InstallFontSubstitutes();

}  // namespace desk::ui
