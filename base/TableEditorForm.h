#pragma once

#include "RecordForm.h"

class QLabel;

namespace amb::base {

// The code-table editor: one window serves the suite's simple tables, one
// table at a time; its Tag tells which TableId it holds.
class TableEditorForm : public RecordForm
{
    Q_OBJECT
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
    Q_PROPERTY(int HelpContextID READ helpContextId WRITE setHelpContextId)
    Q_PROPERTY(QString Caption READ windowTitle WRITE setWindowTitle)

public:
    explicit TableEditorForm(IBase *base);

    // Puts a table in the editor: its columns, the named list layout of the
    // layout index, and for the currencies the base-currency label. Throws DbError.
    void setupFor(int tableId, const QString &table, int layoutIndex);

    QString tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }
    int helpContextId() const { return m_helpContext; }
    void setHelpContextId(int id) { m_helpContext = id; }

    static QString layoutName(int layoutIndex);
    static constexpr int kTableCount = 18;
    static constexpr int kHelpContextBase = 2000;

private:
    // In the VAT codes' table, a code that a stored document uses keeps its
    // rate and cannot be deleted; the other tables have no such rule.
    void guardVatRates(bool vatTable);

    QLabel *m_currencyLabel = nullptr;
    QString m_tag;
    int m_helpContext = 0;
};

} // namespace amb::base
