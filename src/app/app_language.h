// The language the program speaks: Spanish ("es") as the default locale, and
// Qt's own Spanish catalogues, so that the toolkit's standard buttons, the
// print and file dialogs and the date pickers read in Spanish like the rest.
#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace app_language {

// The program's locale name.
inline const QString localeName = QStringLiteral("es");

// Sets the default locale and installs the Spanish catalogues found in
// `folder` (Qt's own translations folder when empty) on `app`, each once
// however often this runs. Returns the catalogues in force afterwards
// ("qtbase", "qtwebengine"), those of earlier calls included.
QStringList install(QCoreApplication &app, const QString &folder = QString());

} // namespace app_language
