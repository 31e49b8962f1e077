/*
 * Shows a look-up's rows in a modal window and lets the user narrow them by typing and pick one.
 * The constructor builds the widgets and fills the list once; each change of the search text
 * rebuilds the model through applySearch, which records in m_shown which source row each list row
 * comes from. choose uses that mapping to keep the full source row, hidden columns included. The
 * event filter on the search box and the list sends Enter to choose and arrows to the list.
 */
#include "LookupDialog.h"

#include "RecordForm.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace amb::base {

LookupDialog::LookupDialog(const LookupSource &source, QList<QStringList> rows, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_source(source)
    , m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("frmRicerca"));
    setWindowTitle(title.isEmpty() ? source.caption : title + QStringLiteral(" : Ricerca ") + source.caption);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(QStringLiteral("Cerca per codice o descrizione:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("tRicerca"));
    label->setBuddy(m_search);
    layout->addWidget(label);
    layout->addWidget(m_search);

    m_model = new QStandardItemModel(this);
    m_model->setHorizontalHeaderLabels(source.captions);
    m_grid = makeRecordList(this, QStringLiteral("GridLookup"), m_model);
    // Codes and amounts as wide as they need, the description takes the rest.
    QHeaderView *header = m_grid->horizontalHeader();
    // The second shown column takes the spare width and the others fit their contents.
    if (source.captions.size() >= 2) {
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(1, QHeaderView::Stretch);
    } else {
        header->setStretchLastSection(true);
    }
    layout->addWidget(m_grid);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BOK"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("Annulla"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BAnnulla"));
    // No button takes Enter by itself; the event filter turns Enter into choose, so the current
    // row is chosen.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &LookupDialog::choose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, &LookupDialog::applySearch);
    connect(m_grid, &QTableView::doubleClicked, this, &LookupDialog::choose);
    m_search->installEventFilter(this);
    m_grid->installEventFilter(this);
    resize(560, 420);
    // Fills the list before the window is shown, with the first row current.
    applySearch();
    m_search->setFocus();
}

int LookupDialog::visibleRows() const
{
    return int(m_shown.size());
}

void LookupDialog::setSearch(const QString &text)
{
    m_search->setText(text);
}

void LookupDialog::applySearch()
{
    // m_shown maps each list row to its index in m_rows, rebuilt together with the model.
    m_model->setRowCount(0);
    m_shown.clear();
    for (int i = 0; i < m_rows.size(); ++i) {
        const QStringList &row = m_rows[i];
        if (!LookupCatalog::matches(m_source, row, m_search->text()))
            continue;
        QList<QStandardItem *> items;
        // Only the columns after the hidden ones, at most one per caption: a price-list row of
        // five values with two hidden shows three.
        for (int c = m_source.hiddenColumns; c < row.size() && c - m_source.hiddenColumns < m_source.captions.size(); ++c)
            items << new QStandardItem(row[c]);
        m_model->appendRow(items);
        m_shown << i;
    }
    if (!m_shown.isEmpty())
        m_grid->setCurrentIndex(m_model->index(0, 0));
}

void LookupDialog::choose()
{
    const int row = m_grid->currentIndex().row();
    // With no current row, as in an empty list, nothing happens and the window stays open.
    if (row < 0 || row >= m_shown.size())
        return;
    m_chosen = m_rows.at(m_shown.at(row));
    accept();
}

bool LookupDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            choose();
            return true;
        }
        if (watched == m_search && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            const int step = key->key() == Qt::Key_Down ? 1 : -1;
            // The new row is kept within the shown rows: with 5 rows and the last current, Down
            // stays on row 4.
            const int row = qBound(0, m_grid->currentIndex().row() + step, qMax(0, int(m_shown.size()) - 1));
            m_grid->setCurrentIndex(m_model->index(row, 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace amb::base
