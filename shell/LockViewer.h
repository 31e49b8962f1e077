#pragma once

#include "IBase.h"

#include <QWidget>

class QAction;
class QStandardItemModel;
class QStatusBar;
class QTableView;

namespace amb::shell {

// GestAccessi: the administrators' view of the lock registry. It lists the
// rows, sorts them by a column heading, refreshes, and deletes single rows
// under a lock test.
class LockViewer : public QWidget
{
    Q_OBJECT

public:
    explicit LockViewer(IBase &base, QWidget *parent = nullptr);
    ~LockViewer() override;

    void refresh();               // BRefresh
    void sortBy(const QString &column);
    void deleteLockRow();         // BElimina
    void runCommand(const QString &key);
    int rowCount() const;
    int currentRow() const { return m_current; }
    QString currentValue(const QString &column) const;
    QAction *action(const QString &key) const;

    // The columns the list can be sorted by.
    static const QStringList &columns();

private:
    void load(const QString &findId);
    void reposition(int row);
    LockRequest lockFor(int row) const;

    IBase &m_base;
    QString m_orderBy;
    QString m_rememberedId;
    QList<QSqlRecord> m_rows;
    int m_current = -1;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QWidget *m_panel = nullptr;
    QStatusBar *m_status = nullptr;
    QMap<QString, QAction *> m_actions;
};

} // namespace amb::shell
