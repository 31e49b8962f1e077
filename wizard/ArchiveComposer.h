#pragma once

#include "CopyLists.h"
#include "DocumentComposer.h"

#include <QSqlDatabase>
#include <optional>

namespace amb::wizard {

// The program's composition: the new document written into data.mdb with
// the base object's numbering and warehouse movement, all of it in one
// transaction. Nothing is written when today lies outside the current
// fiscal year. The order of the writes is the number, the movement, the
// header, the rows, the header's totals; a failure at any of them undoes
// them all and gives the number back.
class ArchiveComposer : public DocumentComposer
{
public:
    explicit ArchiveComposer(IBase &base);

    CompositionResult compose(const CompositionRequest &request) override;

    static const QString kNothingToCompose;

private:
    // The source document as it is stored: its key and how many rows it has.
    struct StoredSource
    {
        QVariant dataReg;
        qint32 numInt = 0;
        int rows = 0;
    };

    std::optional<StoredSource> findSource(const QSqlDatabase &database, const CompositionRequest &request) const;
    CompositionResult dispatchComposer(const QSqlDatabase &database, const CompositionRequest &request,
                                       const StoredSource &source);
    qint32 assignNewNumber(const TargetKind &target);
    // The movement key columns of the new header; none when no movement is requested.
    QList<ColumnFill> linkStockMovement(const CompositionRequest &request, const StoredSource &source);

    IBase &m_base;
};

} // namespace amb::wizard
