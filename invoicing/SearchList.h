#pragma once

#include "DocumentSearch.h"
#include "DocumentStore.h"
#include "Outcome.h"
#include "PagedRecordModel.h"

#include <QObject>
#include <memory>
#include <optional>

namespace amb::invoicing {

class PartHost;
class EditorLayout;

// The editor's search page without its widgets: the criteria its boxes hold
// and their check, the paged list of the documents found, its current row and
// the moves over it, and the rows a save or a delete changed, read again in
// place. Its counterparty boxes decode each other (the code gives the name and
// id, the id the code). It reads the boxes and the base object through the
// editor that owns it, as the parts do.
class SearchList : public QObject
{
    Q_OBJECT

public:
    explicit SearchList(PartHost &host);
    ~SearchList() override;

    // The search page's boxes: the period and the counterparty.
    static void describe(EditorLayout &layout, const KindProfile &profile);
    // The key under which the list holds a document (DataReg, NumInt as stored).
    QVariantList keyOf(const QSqlRecord &header) const;

    // Opens the search on the archive. Throws DbError.
    void open(const QSqlDatabase &database);
    // Wires the counterparty boxes, once the controller's model holds them.
    void attach();
    // Sets the default period of the search boxes.
    void setDefaultPeriod(const QDate &today);

    PagedRecordModel &result() { return *m_result; }
    const PagedRecordModel &result() const { return *m_result; }
    bool found() const { return m_result->rowCount() > 0; }
    // The current row; -1 when the list is empty.
    int currentRow() const { return m_row; }
    QSqlRecord currentRecord() const { return m_result->record(m_row); }
    std::optional<DocumentKey> currentKey() const;

    // Reads the documents the boxes ask for; the first becomes the current
    // one. A wrong criterion stops it with the message on the page's error
    // line. True when the search ran.
    bool run();
    // The user chose a row of the grid.
    void choose(int row);
    // Moves to a row (bounded), reading the pages up to it first; a row
    // below 0 lies before the rows the list holds.
    void moveTo(int row);
    // Moves to the first document found, reading the list's first page when
    // the rows held do not start the list.
    void moveToFirst();
    // Moves to the last document found, reading the list's last page when
    // the rows held do not end the list.
    void moveToLast();
    // Reads again the rows of the documents with these keys only (keyOf): a
    // save or a delete changed them. With toFirstRow the first row becomes
    // the current one, as after a search.
    void refresh(const QList<QVariantList> &keys, bool toFirstRow);
    // The current row's document is read again: one no more in the archive leaves.
    void refreshCurrent();

Q_SIGNALS:
    // The list or its current row changed.
    void changed();

private:
    // The page's panel, error line and period boxes.
    static inline const QString kPanel = QStringLiteral("PanRicerca");
    static inline const QString kErrorLine = QStringLiteral("ErrBarRic");
    static inline const QString kFrom = QStringLiteral("RicDT1");
    static inline const QString kTo = QStringLiteral("RicDT2");

    SearchCriteria criteria() const;
    bool check();
    void reposition();
    void onCodeChanged();
    void onIdChanged();
    void lookup();

    PartHost &m_host;
    const KindProfile &m_profile;
    std::unique_ptr<DocumentSearch> m_search;
    PagedRecordModel *m_result = nullptr;
    int m_row = -1;
    bool m_decoding = false;
};

} // namespace amb::invoicing
