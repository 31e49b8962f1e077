#pragma once

#include "IBase.h"
#include "InvoiceFields.h"
#include "KindBehaviour.h"
#include "KindProfile.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <memory>

namespace amb::report {
class ReportEngine;
}

namespace amb::invoicing {

class PartHost;

// How amounts are handed to a report.
class PrintValues
{
public:
    // An amount as stored, with all its decimals; "0" for a missing amount.
    static QString stored(const QVariant &value);
};

// Printing of the document in the editor's working copy: the print button's
// menu, the print or preview of the report project the menu chose, and the
// layout designer, all through one report engine on the program's report
// folder. Every way out of a started job ends the job.
class DocumentPrint : public EditorPart, public PrintPart
{
public:
    explicit DocumentPrint(PartHost &host);
    ~DocumentPrint() override;
    DocumentPrint(const DocumentPrint &) = delete;
    DocumentPrint &operator=(const DocumentPrint &) = delete;

    report::ReportEngine &engine();

    // An item of the print button's menu: only on a stored document that is
    // not being edited, after the item's confirmation; the rows page shows
    // the first row afterwards.
    void printMenu(const PrintMenuEntry &entry) override;
    // Prints (256), previews (512) or writes a PDF (1024) of the editor's
    // report project in the print currency the user chooses; with askSetup
    // the printer set-up comes first.
    void printDocument(int mode, bool askSetup) override;
    // Opens the layout designer on the project with the stored euro values.
    void designLayout();
    // The header's variables: the company, the header joined with its
    // causal, counterparty, payment and agent, the kind's own header
    // variables, the counterparty and the due dates.
    void defineHeaderVariables(const PrintCurrency &currency);

private:
    enum class RowAmounts { Scaled, ExactEuroPrice, Stored };
    void defineRowFields(const QSqlRecord &row, const PrintCurrency &currency, RowAmounts amounts);
    void defineItemCode(const QString &code);
    // The rows page on a row, its grid included.
    void showRow(int row);
    void defineTotals(const PrintCurrency &currency);
    QString boxText(const QString &name) const;
    QString name(const QString &part) const;
    void failed(const QString &message);
    // Before a preview or the designer: the project file or the printer.
    int setUp(QString &project);

    std::unique_ptr<report::ReportEngine> m_engine;

    // The fields the part uses.
    const QString m_partyId = useField(kind().headerParty.id);
    const QString m_tArt = useField(invoicefield::ItemCode);
    const QString m_tDescVett1 = useField(QStringLiteral("tDescVett1"), kind().has(KindPart::TransportPage));
    const QString m_tDescVett2 = useField(QStringLiteral("tDescVett2"), kind().has(KindPart::TransportPage));
    const QString m_TDataReg = useField(invoicefield::Date);
    const QString m_tNumInt = useField(invoicefield::InternalNumber);
};

} // namespace amb::invoicing
