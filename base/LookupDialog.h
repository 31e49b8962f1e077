#pragma once

#include "LookupCatalog.h"

#include <QDialog>

class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace amb::base {

// The modal look-up window: a search box (tRicerca) over a list (GridLookup).
// Typing narrows the list by code and description; Enter or a double-click
// chooses the current row, Esc cancels.
class LookupDialog : public QDialog
{
    Q_OBJECT

public:
    LookupDialog(const LookupSource &source, QList<QStringList> rows, const QString &title, QWidget *parent = nullptr);

    // The chosen row (all its columns), empty when nothing was chosen.
    QStringList chosen() const { return m_chosen; }
    int visibleRows() const;
    void setSearch(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applySearch();
    void choose();

    LookupSource m_source;
    QList<QStringList> m_rows;
    QList<int> m_shown;
    QStringList m_chosen;
    QLineEdit *m_search = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace amb::base
