#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace amb {
class IBase;
}

namespace amb::wizard {

struct SourceKind;
struct TargetKind;

// Everything the wizard has gathered when the user confirms: which kind is
// made from which stored document, the supplier of a purchase document, and
// the warehouse movement asked for on page two.
struct CompositionRequest
{
    const TargetKind *target = nullptr;
    const SourceKind *source = nullptr;
    QString targetText; // the target list's text, as the final message names it
    QString sourceText; // the source list's text ("D.D.T.", ...), as the movement names it

    // The source document, as the search listed it.
    QDate sourceDataReg;
    qint32 sourceNumInt = 0;
    QString sourceNumero;

    // The supplier of a purchase target: its id, and the code its name and
    // address are found by (0 and "" when the kind has none).
    qint64 supplierId = 0;
    QString supplierCode;

    // The movement: only when requested are the other three meaningful.
    bool movementRequested = false;
    QString movementDate; // as typed, "dd/MM/yyyy"
    QString causalCode;
    QString causalType;
};

struct CompositionResult
{
    enum class Status {
        Composed,       // a new document is stored; `text` names it
        NothingWritten, // nothing was stored; `text` tells the user why
        Failed,         // the database refused; `text` is its message and nothing was stored
    };
    Status status = Status::NothingWritten;
    QString text;
    // What the user must still see to in the composed document, one line
    // each (the rows a credit note could not price); none when nothing.
    QStringList notice;
    // The VAT codes whose VAT a credit note could not bring to what its
    // invoice charged, one line each with both amounts; none when nothing.
    QStringList uncreditedVat = {};
};

// The composition the wizard's "Fine" runs: one new document of the target
// kind from the chosen source document, its number and, when requested, its
// warehouse movement, all or nothing.
class DocumentComposer
{
public:
    virtual ~DocumentComposer();
    virtual CompositionResult compose(const CompositionRequest &request) = 0;

    // The composer the program uses, on the base object's services.
    static std::unique_ptr<DocumentComposer> create(IBase &base);
};

} // namespace amb::wizard
