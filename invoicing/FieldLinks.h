#pragma once

#include "ArchiveReader.h"
#include "Database.h"
#include "IBase.h"

#include <QObject>
#include <QSqlRecord>
#include <functional>
#include <optional>

namespace amb::invoicing {

class PartHost;
class DocumentModel;

// The code fields of a document's pages, on the document model: a code with
// the description decoded beside it and, for a registry keyed by a numeric
// id, the hidden id that the document stores.
//
// - A code table keyed by its text code: a change of the code decodes it; a
//   double-click (on the code or the description) opens the table's
//   numbered look-up, whose choice becomes the code.
// - A registry: a change of the code looks it up, shows the description
//   and, outside browse, takes the record's id; a change of the id decodes
//   the id back into the code; a double-click opens the registry's look-up,
//   whose choice becomes the id (decoded even when it did not change).
// A code that matches nothing leaves the description empty.
class FieldLinks : public QObject
{
public:
    explicit FieldLinks(PartHost &host);

    DocumentModel &model() const;
    const ArchiveReader &archive() const;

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
        // The document may go without it: emptying the code outside browse
        // empties the id too, so the record is really left out.
        bool optional = false;
    };
    void registry(const Registry &registry);
    // Decodes an id into its code (the id's change).
    void decodeId(const Registry &registry);
    // A numbered look-up's choice into `target`; a look-up that cannot be
    // shown says why. The filter narrows the rows; `result` names which of
    // the three results is taken.
    void lookupInto(const QString &target, int lookupNumber, const LookupFilter &filter = {}, int result = 1);

    // The lire twin of a euro field, by the base object's conversion.
    void toLire(const QString &euroField, const QString &lireField);
    // The euro twin of a lire field.
    void toEuro(const QString &lireField, const QString &euroField);
    // A computed euro amount into its field (plain number text), and its lire twin.
    void showEuro(const QString &euroField, const QString &lireField, double euro);
    // Shows a failure of the database (the field keeps its text).
    void report(const DbError &error) const;

    // The typed amount that still waits for its twin, worked out when its
    // box is left: the mark the part gave it ("E" for a row's euro price),
    // "N" for none. One for every page, as in a form: an amount worked out
    // anywhere ends the wait.
    QString euroEdited() const { return m_euroEdited; }
    void setEuroEdited(const QString &mark) { m_euroEdited = mark; }

private:
    PartHost &m_host;
    QString m_euroEdited = QStringLiteral("N");
};

} // namespace amb::invoicing
