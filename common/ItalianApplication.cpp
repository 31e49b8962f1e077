/*
 * Sets the program up for Italian users: default locale, program name, window fitting, and Qt's
 * own Italian translations, which are installed once.
 */
#include "ItalianApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "WindowFitting.h"

namespace amb {

bool installQtItalianTranslations()
{
    // The installed translator stays here, so later calls succeed at once without loading another.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    auto *translator = new QTranslator(qApp);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    if (!translator->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A failed load leaves no translator behind, so a later call tries again.
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

bool prepareItalianApplication(QApplication &app, const QString &programName)
{
    Q_UNUSED(app);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication::setApplicationName(programName);
    installWindowFitting();
    // The locale and name are set even when the translations fail to load.
    return installQtItalianTranslations();
}

} // namespace amb
