#pragma once

#include "FieldLinks.h"
#include "HeaderValidation.h"
#include "KindBehaviour.h"

namespace amb::invoicing {

// Where a part's lines go on the header page, top to bottom.
namespace lineorder {
inline constexpr int Date = 10;
inline constexpr int Number = 20;
inline constexpr int Causal = 30;
inline constexpr int Party = 40;
inline constexpr int Address = 50;
inline constexpr int PriceList = 100;
inline constexpr int DeliveryDate = 110;
inline constexpr int Discount = 120;
inline constexpr int Agent = 130;
inline constexpr int Note = 140;
inline constexpr int Hidden = 150;
inline constexpr int Totals = 160;
} // namespace lineorder

// The header of an invoice: date, number, causal, delivery date, discount
// and note, the hidden keys, and the header's check before a save (and
// before a new row), which reads the fields of every part on the page.
class InvoiceHeaderPart : public FieldPart, public HeaderCheckPart
{
public:
    InvoiceHeaderPart(DocumentController &controller, FieldLinks &links);

    void describe(EditorLayout &layout) const override;
    void attach() override;
    Outcome validateHeader(int mode) override;

    HeaderFields headerFields() const;

private:
    QString panelOf(const QString &field) const;

    HeaderValidation m_validation;
};

// The counterparty of the document (customer or supplier, as the profile
// says): its code on the header with the name beside it, the name and the
// address it gives the header, the place look-ups, and the exemption from
// VAT of a customer.
class PartyPart : public FieldPart
{
public:
    using FieldPart::FieldPart;

    void describe(EditorLayout &layout) const override;
    void attach() override;

    // Empties the fields the counterparty gives, while the header is being
    // changed or added.
    void clearCounterpartyFields();
    // The header fields the counterparty gives, outside browse.
    void fillFromCounterparty(const QSqlRecord &party);

private:
    void onPostalCodeChanged();
};

// The price list the rows take their prices from.
class PriceListPart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void attach() override;
};

// The agent of the document, on the header or (for a kind with one) on the
// transport page.
class AgentPart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void attach() override;
};

// The payment type and method, in their frame on the page the profile names.
class PaymentPart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void attach() override;
};

// The transport page: goods, carriers, zone and terms, and its check before
// a save (carriers, agent and payment).
class TransportPart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void attach() override;
    std::optional<Outcome> checkBeforeSave() override;

    TransportFields transportFields() const;
};

} // namespace amb::invoicing
