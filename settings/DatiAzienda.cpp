/*
 * The company data window: it builds three panels of boxes, hands them to the RecordForm base
 * keyed by column name, and plugs CompanyData's save checks, post-save hand-over and address
 * look-ups into the base as hooks. Double-clicks on the documents box and on the logo are caught
 * by this window's event filter, and they act only while the editor is editing. The read-only path
 * box drives the logo: each change of its text, whether from a loaded record, an inserted image or
 * a removal, redraws the picture through the base's showPicture.
 */
#include "DatiAzienda.h"

#include "CompanyData.h"
#include "Dialogs.h"
#include "WindowFitting.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace amb::settings {

namespace {

// The box is parented, so the panel owns and deletes it. The default width of 0, or any width that
// is not positive, leaves the minimum width unset, so only the boxes given a width get a floor.
QLineEdit *newBox(QWidget *parent, const char *name, int width = 0)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        box->setMinimumWidth(width);
    return box;
}

QLabel *caption(QWidget *parent, const QString &text)
{
    return new QLabel(text, parent);
}

// A box whose double-click opens something: light yellow, a pointing hand.
void markLookup(QLineEdit *box, bool yellow)
{
    // With `yellow` false the box gets only the pointing hand; the documents box uses that form
    // and keeps its normal colour.
    if (yellow)
        box->setStyleSheet(QStringLiteral("QLineEdit { background-color: #ffffe1; }"));
    box->setCursor(Qt::PointingHandCursor);
}

} // namespace

// `base` is dereferenced before the body runs, both for the spec's database and for the look-up,
// so it must not be null. `openFolder` defaults to the desktop's file manager and can be replaced
// after construction.
DatiAzienda::DatiAzienda(IBase *base, QWidget *parent)
    : RecordForm(base, CompanyData::spec(base->database()), CompanyData::look(), parent)
{
    setObjectName(QStringLiteral("DatiAzienda"));
    openFolder = [](const QString &folder) { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); };

    // buildPanel fills these two out-parameters and bindFields consumes them, so the panel must be
    // built before anything is bound.
    QMap<QString, QWidget *> boxes;
    QList<QWidget *> containers;
    QWidget *panel = buildPanel(&boxes, &containers);
    bindFields(panel, boxes, containers);

    // The check hook ignores the editor state, so every save runs the same currency checks. The
    // saved hook captures the base pointer by value, which keeps it valid for the form's life. The
    // look-up provider returns an empty string whenever no look-up applies or the look-up fails.
    setCheckHook([](RecordEditor::State, RecordEditor::Typed &typed) { return CompanyData::checkCompanyData(typed); });
    setSavedHook([base](const QVariantMap &values) { CompanyData::handOver(*base, values); });
    setLookupProvider([this](const QString &column) { return lookupValue(column); });

    // textChanged fires only on later changes, so the picture is also drawn once here, before any
    // edit.
    connect(m_picturePath, &QLineEdit::textChanged, this,
            [this] { this->base()->showPicture(m_picture, m_picturePath, QStringLiteral("::")); });
    this->base()->showPicture(m_picture, m_picturePath, QStringLiteral("::"));
}

// Both out-parameters must be non-null. `boxes` receives each box under its column name and
// `containers` receives the three panels; the returned panel owns all of them.
QWidget *DatiAzienda::buildPanel(QMap<QString, QWidget *> *boxes, QList<QWidget *> *containers)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanDatiAzienda"));
    // The three columns scroll on a screen too narrow for them.
    auto *outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(0, 0, 0, 0);

    // Name, address, codes, phones.
    auto *pan1 = new QWidget(panel);
    pan1->setObjectName(QStringLiteral("Pan1"));
    auto *grid1 = new QGridLayout(pan1);
    QLineEdit *name = newBox(pan1, "Text4", 320);
    QLineEdit *street = newBox(pan1, "Text5");
    QLineEdit *town = newBox(pan1, "Text6");
    QLineEdit *state = newBox(pan1, "Text1", 50);
    QLineEdit *province = newBox(pan1, "Text2", 60);
    QLineEdit *postalCode = newBox(pan1, "Text3", 90);
    // These three boxes are the ones whose double-click can open an address look-up, served by
    // lookupValue.
    for (QLineEdit *lookupBox : {state, province, postalCode})
        markLookup(lookupBox, true);
    QLineEdit *vat = newBox(pan1, "Text7");
    QLineEdit *taxCode = newBox(pan1, "Text9");
    QLineEdit *phone1 = newBox(pan1, "Text11");
    QLineEdit *phone2 = newBox(pan1, "Text8");
    QLineEdit *fax = newBox(pan1, "Text13");
    // `row` advances only after the last widget of each line. State, province and postal code
    // therefore share row 3. Fax ends on row 8, and the stretch on row 9 takes the spare height so
    // the fields stay packed at the top.
    int row = 0;
    grid1->addWidget(caption(pan1, QStringLiteral("Denominazione")), row, 0);
    grid1->addWidget(name, row++, 1, 1, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("Indirizzo")), row, 0);
    grid1->addWidget(street, row++, 1, 1, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("Località")), row, 0);
    grid1->addWidget(town, row++, 1, 1, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("Stato")), row, 0);
    grid1->addWidget(state, row, 1);
    grid1->addWidget(caption(pan1, QStringLiteral("PR")), row, 2, Qt::AlignRight);
    grid1->addWidget(province, row, 3);
    grid1->addWidget(caption(pan1, QStringLiteral("C.A.P.")), row, 4, Qt::AlignRight);
    grid1->addWidget(postalCode, row++, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("Partita I.V.A.")), row, 0);
    grid1->addWidget(vat, row++, 1, 1, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("Cd. Fiscale")), row, 0);
    grid1->addWidget(taxCode, row++, 1, 1, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("Telefono")), row, 0);
    grid1->addWidget(phone1, row++, 1, 1, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("Telefono")), row, 0);
    grid1->addWidget(phone2, row++, 1, 1, 5);
    grid1->addWidget(caption(pan1, QStringLiteral("FAX")), row, 0);
    grid1->addWidget(fax, row++, 1, 1, 5);
    grid1->setRowStretch(row, 1);

    // Chamber of commerce, documents folder, currencies.
    auto *pan2 = new QWidget(panel);
    pan2->setObjectName(QStringLiteral("Pan2"));
    auto *grid2 = new QGridLayout(pan2);
    QLineEdit *chamber = newBox(pan2, "Text10");
    QLineEdit *chamberNumber = newBox(pan2, "Text14");
    // The documents box gets the hand cursor without the yellow background. The event filter
    // routes its double-click to openDocuments while editing.
    m_documents = newBox(pan2, "tDocumenti", 220);
    markLookup(m_documents, false);
    m_documents->installEventFilter(this);
    auto *browse = new QPushButton(QStringLiteral("Sfoglia..."), pan2);
    browse->setObjectName(QStringLiteral("Sfoglia"));
    connect(browse, &QPushButton::clicked, this, &DatiAzienda::browseDocuments);
    QLineEdit *currency = newBox(pan2, "tValutaBase", 70);
    QLineEdit *currencyDecimals = newBox(pan2, "tDecValutaBase", 40);
    QLineEdit *rate = newBox(pan2, "tCambio", 90);
    QLineEdit *euroDecimals = newBox(pan2, "tDecEuro", 40);
    for (QLineEdit *number : {currencyDecimals, rate, euroDecimals})
        number->setAlignment(Qt::AlignRight);
    // The second grid restarts at 0: chamber 0, number 1, folder and browse button 2, then the
    // four currency rows 3 to 6, and the stretch on row 7.
    row = 0;
    grid2->addWidget(caption(pan2, QStringLiteral("C.C.I.A.A.")), row, 0);
    grid2->addWidget(chamber, row++, 1, 1, 2);
    grid2->addWidget(caption(pan2, QStringLiteral("Numero")), row, 0);
    grid2->addWidget(chamberNumber, row++, 1, 1, 2);
    grid2->addWidget(caption(pan2, QStringLiteral("Directory Doc.")), row, 0);
    grid2->addWidget(m_documents, row, 1);
    grid2->addWidget(browse, row++, 2);
    grid2->addWidget(caption(pan2, QStringLiteral("Valuta Base")), row, 0);
    grid2->addWidget(currency, row++, 1, Qt::AlignLeft);
    grid2->addWidget(caption(pan2, QStringLiteral("Dec. Valuta Base")), row, 0);
    grid2->addWidget(currencyDecimals, row++, 1, Qt::AlignLeft);
    grid2->addWidget(caption(pan2, QStringLiteral("Cambio Euro")), row, 0);
    grid2->addWidget(rate, row++, 1, Qt::AlignLeft);
    grid2->addWidget(caption(pan2, QStringLiteral("Dec. Euro")), row, 0);
    grid2->addWidget(euroDecimals, row++, 1, Qt::AlignLeft);
    grid2->setRowStretch(row, 1);

    // The logo.
    auto *panImg = new QGroupBox(QStringLiteral("Logo dell ' Azienda"), panel);
    panImg->setObjectName(QStringLiteral("PanImg"));
    auto *imageLayout = new QVBoxLayout(panImg);
    m_picture = new QLabel(panImg);
    m_picture->setObjectName(QStringLiteral("Immag"));
    // The label has a fixed size so the logo column keeps its width. Its event filter turns a
    // double-click into insertPicture.
    m_picture->setFixedSize(180, 135);
    m_picture->setFrameShape(QFrame::StyledPanel);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->installEventFilter(this);
    auto *insert = new QPushButton(QStringLiteral("Inserisci Immagine"), panImg);
    insert->setObjectName(QStringLiteral("BInserisciImmagine"));
    auto *remove = new QPushButton(QStringLiteral("Elimina Immagine"), panImg);
    remove->setObjectName(QStringLiteral("BEliminaImmagine"));
    connect(insert, &QPushButton::clicked, this, &DatiAzienda::insertPicture);
    connect(remove, &QPushButton::clicked, this, &DatiAzienda::removePicture);
    // Read-only: only insertPicture, removePicture and the loaded record change this path, and
    // each change redraws the picture through the connection made in the constructor.
    m_picturePath = newBox(panImg, "Immagine");
    m_picturePath->setReadOnly(true);
    imageLayout->addWidget(m_picture, 0, Qt::AlignHCenter);
    imageLayout->addWidget(insert);
    imageLayout->addWidget(remove);
    imageLayout->addWidget(m_picturePath);
    imageLayout->addStretch();

    // Stretch factors 3, 2 and 0: the first two panels share spare width 3 to 2, and the logo
    // panel keeps its own size.
    columns->addWidget(pan1, 3);
    columns->addWidget(pan2, 2);
    columns->addWidget(panImg, 0);
    outer->addWidget(scrollingWhenCramped(content));

    // The keys are the column names under which bindFields and field() find the boxes; lookupValue
    // reads "Stato" and "Pv" through these same names.
    const QList<QPair<const char *, QLineEdit *>> bound = {
        {"Denominazione", name},   {"Indirizzo", street},       {"Localita", town},
        {"Stato", state},          {"Pv", province},            {"CAP", postalCode},
        {"PIVA", vat},             {"CodFisc", taxCode},        {"Telefono1", phone1},
        {"Telefono2", phone2},     {"FAX", fax},                {"LuogoCCIAA", chamber},
        {"NumCCIAA", chamberNumber}, {"Path", m_documents},     {"ValutaBase", currency},
        {"DecimaliBase", currencyDecimals}, {"CambioEuro", rate}, {"DecimaliEuro", euroDecimals},
        {"PathImg", m_picturePath},
    };
    for (const auto &pair : bound)
        boxes->insert(QString::fromLatin1(pair.first), pair.second);
    *containers = {pan1, pan2, panImg};
    return panel;
}

// The current state and province texts are read through field(), and a missing or non-line-edit
// box gives an empty string. When CompanyData offers no look-up for the column, the result is
// empty. An error text from openLookup is shown and also gives empty. Otherwise the value is taken
// from the LookupResult numbered in the look-up.
QString DatiAzienda::lookupValue(const QString &column)
{
    auto text = [this](const char *name) {
        auto *box = qobject_cast<QLineEdit *>(field(QString::fromLatin1(name)));
        return box ? box->text() : QString();
    };
    const auto lookup = CompanyData::lookupFor(column, text("Stato"), text("Pv"));
    if (!lookup)
        return {};
    const QString error = base()->openLookup(lookup->number, lookup->filter);
    if (!error.isEmpty()) {
        ui::showMessage(error, base()->values().appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
        return {};
    }
    return base()->lookupResult(lookup->result);
}

// The image look-up leaves its choice in result 1, and an empty result means the user chose
// nothing.
void DatiAzienda::insertPicture()
{
    base()->openImageLookup();
    const QString chosen = base()->lookupResult(1);
    // Nothing chosen: the logo stays as it is.
    if (!chosen.isEmpty())
        base()->showPicture(m_picture, m_picturePath, chosen);
}

// The label is cleared first, then the path becomes "0". Its textChanged then runs showPicture
// again for the new path.
void DatiAzienda::removePicture()
{
    if (!ui::askYesNo(QStringLiteral("Vuoi eliminare l'immagine dell'Azienda?"), base()->values().appTitle,
                      ui::Icon::Question, ui::Button::Yes, this))
        return;
    m_picture->clear();
    m_picturePath->setText(QStringLiteral("0"));
}

// The base's folder chooser writes its choice into the documents box.
void DatiAzienda::browseDocuments()
{
    base()->browseFolder(this, m_documents);
}

// The folder text is trimmed before the existence check. A missing folder is reported with its
// name, and openFolder is skipped when it has been left empty.
void DatiAzienda::openDocuments()
{
    const QString folder = m_documents->text().trimmed();
    if (!CompanyData::isFolder(folder)) {
        ui::showMessage(QStringLiteral("Cartella dei Documenti Inesistente : ") + folder, base()->values().appTitle,
                        ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    }
    if (openFolder)
        openFolder(folder);
}

// Returning true consumes the double-click, so the line edit's own handling, such as selecting a
// word, does not run. Outside editing, and for any other widget or event, RecordForm's filter
// decides.
bool DatiAzienda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick && editor().isEditing()) {
        if (watched == m_documents) {
            openDocuments();
            return true;
        }
        if (watched == m_picture) {
            insertPicture();
            return true;
        }
    }
    return RecordForm::eventFilter(watched, event);
}

} // namespace amb::settings
