/*
 * Sets a program up in Italian: the default locale, the application name, window fitting, and Qt's
 * own Italian translation. A small extra translator supplies the print-dialog texts that
 * translation lacks. Each translator is installed once per process through function-local statics,
 * and only when both are in place does the setup report success.
 */
#include "ItalianApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstring>

#include "WindowFitting.h"

namespace amb {

namespace {

// The texts of Qt's print dialog that Qt's own Italian translation leaves in
// English, by their English text (whatever the class that shows them).
struct MissingText
{
    const char *english;
    const char *italian;
};

const MissingText kMissingTexts[] = {
    {"Double Sided Printing", "Stampa fronte/retro"},
    {"Long side binding", "Rilegatura sul lato lungo"},
    {"Short side binding", "Rilegatura sul lato corto"},
    {"Off", "Disattivata"},
    {"Pages", "Pagine"},
    {"Advanced", "Avanzate"},
    {"There are conflicts in some options. Please fix them.", "Alcune opzioni sono in conflitto: correggerle."},
    {"Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. "
     "E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "Indicare pagine o intervalli separati da virgole; un intervallo è dato da due numeri separati da un "
     "trattino. Ad esempio 3,5-7,9 stampa le pagine 3, 5, 6, 7 e 9."},
};

// Supplies the Italian of the texts above; asked before Qt's own translation.
class SuiteItalianTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(context);
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        // An empty result makes Qt try the next translator, or keep the English text when none
        // answers.
        if (!sourceText)
            return {};
        // Exact, case-sensitive comparison of the whole text; a linear scan over eight entries.
        for (const MissingText &text : kMissingTexts) {
            if (std::strcmp(text.english, sourceText) == 0)
                return QString::fromUtf8(text.italian);
        }
        return {};
    }

    // A QTranslator with no file loaded reports empty; this one reports content, since its texts
    // come from the table rather than a file.
    bool isEmpty() const override { return false; }
};

} // namespace

bool installQtItalianTranslations()
{
    // Set only after Qt's translation has loaded, so a failed load is retried on the next call
    // while the separately guarded suite translator is not installed again.
    static QTranslator *installed = nullptr;
    if (installed)
        return true;
    // Installed first, so asked last: Qt's translation comes before it.
    static QTranslator *suite = nullptr;
    if (!suite) {
        suite = new SuiteItalianTexts(qApp);
        QCoreApplication::installTranslator(suite);
    }
    auto *translator = new QTranslator(qApp);
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    // QLocale's UI languages give candidate files such as qtbase_it_IT and then qtbase_it, looked
    // up in Qt's installed translations folder.
    if (!translator->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // On failure the suite's own texts stay installed and still answer.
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
    // Every QLocale built afterwards without arguments is Italian, so numbers and dates format the
    // Italian way.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    QApplication::setApplicationName(programName);
    installWindowFitting();
    // The result only tells whether Qt's translation loaded; the locale, name and window fitting
    // are set either way.
    return installQtItalianTranslations();
}

} // namespace amb
