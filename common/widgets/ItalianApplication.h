#pragma once

#include "AmbrivoWidgets.h"

#include <QString>

class QApplication;

namespace amb {

// Prepares a program of the suite for its Italian users: the Italian locale
// as default (dates dd/MM/yyyy, decimal comma), the program's name (the
// title of message boxes that have none of their own) and Qt's own Italian
// texts, so standard buttons and dialogs read "Sì", "No", "Annulla",
// "Stampa"; and every window opens large enough to show all it holds
// (installWindowFitting). Returns false when Qt's Italian translations are not installed;
// the program still runs, with Qt's own texts in English.
AMB_WIDGETS_EXPORT bool prepareItalianApplication(QApplication &app, const QString &programName);

// Loads Qt's Italian translations into the running application (once).
AMB_WIDGETS_EXPORT bool installQtItalianTranslations();

} // namespace amb
