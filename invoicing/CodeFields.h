#pragma once

#include "ArchiveReader.h"
#include "Database.h"
#include "IBase.h"
#include "PageEvents.h"

#include <QObject>
#include <QSqlRecord>
#include <functional>
#include <optional>

class QLineEdit;

namespace amb::invoicing {

class DocumentEditor;

// The code fields of a document's pages: a code box with the description
// decoded beside it and, for a registry keyed by a numeric id, the hidden
// id box that the document stores.
//
// - A code table keyed by its text code: a change of the code box decodes
//   it; a double-click (on the code or the description) opens the table's
//   numbered look-up, whose choice goes into the code box.
// - A registry: a change of the code box looks the code up, shows the
//   description and, outside browse, writes the record's id into the id
//   box; a change of the id box decodes the id back into the code; a
//   double-click opens the registry's look-up, whose choice goes into the
//   id box (decoded even when it did not change).
// A code that matches nothing leaves the description empty.
class CodeFields : public QObject
{
public:
    explicit CodeFields(DocumentEditor &editor);

    PageEvents &events() { return *m_events; }
    ArchiveReader &archive() { return m_archive; }

    void codeTable(const QString &code, const QString &description, const QString &table, int lookupNumber);

    struct Registry
    {
        QString code;
        QString description;
        QString id;
        QString table;
        QString descriptionColumn;
        std::function<void()> openLookup;
        // After the description is shown: the record found, or nothing.
        std::function<void(const std::optional<QSqlRecord> &)> looked;
        // The document may go without it: emptying the code box outside
        // browse empties the id box too, so the record is really left out.
        bool optional = false;
    };
    void registry(const Registry &registry);

    // Decodes an id box into its code box (the id box's change).
    void decodeId(const Registry &registry);

    // A code table's look-up: the chosen code into `target`; a look-up that
    // cannot be shown says why. The filter narrows the rows; `result`
    // names which of the three results is taken.
    void lookupInto(QLineEdit *target, int lookupNumber, const LookupFilter &filter = {}, int result = 1);

    QLineEdit *box(const QString &name) const;
    // A box's text ("" for a box the kind lacks), and a text into it.
    QString text(const QString &name) const;
    void setText(const QString &name, const QString &text);
    // The lire twin of a euro box, by the base object's conversion.
    void toLire(const QString &euroBox, const QString &lireBox);
    // A computed euro amount into its box (plain number text), and its lire twin.
    void showEuro(const QString &euroBox, const QString &lireBox, double euro);
    // Shows a failure of the database (the field keeps its text).
    void report(const DbError &error) const;

private:
    DocumentEditor &m_editor;
    ArchiveReader m_archive;
    PageEvents *m_events;
};

} // namespace amb::invoicing
