/*
 * Builds the about dialog with a product label, an empty version label and a close button, and
 * fills the version label the first time the dialog is shown. The value is read from the first row
 * of usr.Versione; a database error leaves it null, which editionNumber turns into an empty
 * string. editionNumber gives a date text its day number and any other numeric value its nearest
 * 32-bit whole number.
 */
#include "AboutForm.h"

#include "Database.h"
#include "Dates.h"
#include "IBase.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace amb::shell {

AboutForm::AboutForm(IBase &base, QWidget *parent)
    : QDialog(parent)
    , m_base(base)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(base.values().appTitle + QStringLiteral(" : About"));
    auto *layout = new QVBoxLayout(this);
    auto *product = new QLabel(QStringLiteral("<b>Ambrivo V</b><br>Gestione Aziendale"), this);
    layout->addWidget(product);
    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("Version"));
    layout->addWidget(m_version);
    auto *close = new QPushButton(QStringLiteral("&Esci"), this);
    close->setObjectName(QStringLiteral("Esci"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close);
    base.prepareWindow(this);
}

QString AboutForm::editionNumber(const QVariant &edition)
{
    if (edition.isNull() || !edition.isValid())
        return {};
    const QString text = edition.toString().trimmed();
    const QDate date = Dates::fromIso(text);
    // Only texts of ten or more characters count as dates; shorter ones go on to be read as
    // numbers.
    if (date.isValid() && text.size() >= 10)
        return QString::number(Dates::dayNumber(date));
    bool ok = false;
    // Integer and double variants convert directly; any other type, such as the string "2.5", is
    // read from its trimmed text. Tracing it: "2.5" gives 2.5, rounded to 2; "3.5" rounds to 4.
    const double number = edition.typeId() == QMetaType::Double || edition.typeId() == QMetaType::LongLong
                              || edition.typeId() == QMetaType::Int
                              ? edition.toDouble(&ok)
                              : text.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return {};
    const double rounded = std::nearbyint(number); // the default rounding mode goes to the even neighbour
    // Values beyond the 32-bit range, such as 3e9, give "" instead of being cast.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return {};
    return QString::number(qint32(rounded));
}

void AboutForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_activated makes the query run on the first show only, not each time the dialog is shown
    // again.
    if (!m_activated) {
        QVariant edition;
        try {
            // Any DbError leaves `edition` invalid, so the label shows the caption with nothing
            // after it.
            edition = Sql::value(m_base.database(), QStringLiteral("SELECT Versione FROM usr.Versione LIMIT 1"));
        } catch (const DbError &) {
        }
        m_version->setText(QStringLiteral("Versione Numero : ") + editionNumber(edition));
        m_activated = true;
    }
}

} // namespace amb::shell
