#pragma once

#include "CodeFields.h"
#include "HeaderValidation.h"

#include <QObject>
#include <QSqlRecord>

class QLineEdit;

namespace amb::invoicing {

class DocumentEditor;

// The header page and the transport page of a document: their code fields,
// the counterparty that fills the header, the place fields, and the checks
// of both pages before a save.
class HeaderPage : public QObject
{
public:
    HeaderPage(DocumentEditor &editor, CodeFields &fields);

    // The header check (mode 0 before a save, 1 before a new row); false
    // when it failed and said so on its page.
    bool validateHeader(int mode);
    bool validateTransport();

    // Empties the fields the counterparty gives, while the header is being
    // changed or added.
    void clearCounterpartyFields();
    // The header fields the customer gives, outside browse.
    void fillFromCounterparty(const QSqlRecord &customer);

    HeaderFields headerFields() const;
    TransportFields transportFields() const;

private:
    void onPostalCodeChanged();
    void placeLookups();
    // Shows a check's failure on the page of its box.
    void fail(const QString &errorLine, const QString &panel, const FieldError &error);

    DocumentEditor &m_editor;
    CodeFields &m_fields;
    HeaderValidation m_validation;
};

} // namespace amb::invoicing
