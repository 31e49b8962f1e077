#pragma once

#include "FieldLinks.h"
#include "HeaderValidation.h"
#include "InvoiceFields.h"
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

// The header of an invoice: date, number, causal and note, the hidden
// keys, and the header's check before a save (and before a new row): the
// checks of every part of the kind, shown on the page of the field that
// failed.
class InvoiceHeaderPart : public FieldPart, public HeaderCheckPart
{
public:
    InvoiceHeaderPart(PartHost &host, FieldLinks &links);

    void describe(EditorLayout &layout) const override;
    void attach() override;
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;
    int headerCheckPlace() const override { return checkorder::Header; }
    Outcome validateHeader(int mode) override;

private:
    QString panelOf(const QString &field) const;

    HeaderValidation m_validation;

    // The fields the part uses.
    const QString m_TDataReg = useField(invoicefield::Date);
    const QString m_TNumReg = useField(invoicefield::Number);
    const QString m_tCausale = useField(invoicefield::Causal);
    const QString m_tDescCausaleDoc = useField(QStringLiteral("tDescCausaleDoc"));
    const QString m_TNote = useField(QStringLiteral("TNote"));
    const QString m_tEsercizio = useField(QStringLiteral("tEsercizio"));
    const QString m_tNumInt = useField(invoicefield::InternalNumber);
    const QString m_tSconto = useField(QStringLiteral("tSconto"), kind().has(KindPart::Discount));
};

// The date the goods are delivered, on the header: none, or not before the
// document's date.
class DeliveryDatePart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;
    int headerCheckPlace() const override { return checkorder::DeliveryDate; }

private:
    // The fields the part uses.
    const QString m_tDtCons = useField(QStringLiteral("tDtCons"));
};

// The document's discount percent on the header: a number (an empty one
// becomes 0), within 0..100 where the kind checks the range.
class DiscountPart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void attach() override;
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;
    int headerCheckPlace() const override { return checkorder::Discount; }

private:
    // The fields the part uses.
    const QString m_tSconto = useField(QStringLiteral("tSconto"));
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
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;
    int headerCheckPlace() const override { return checkorder::Party; }

    // Empties the fields the counterparty gives, while the header is being
    // changed or added.
    void clearCounterpartyFields();
    // The header fields the counterparty gives, outside browse.
    void fillFromCounterparty(const QSqlRecord &party);
    // Whether the counterparty last decoded is a customer exempt from VAT.
    bool customerExempt() const { return m_customerExempt; }
    // The same for the kind of `behaviour`: false for a kind without a party.
    static bool customerExempt(const KindBehaviour &behaviour)
    {
        const auto *party = behaviour.find<PartyPart>();
        return party && party->customerExempt();
    }

private:
    // The header fields the counterparty gives, in the order they are emptied.
    QStringList counterpartyFields() const;
    void onPostalCodeChanged();

    bool m_customerExempt = false;

    // The fields the part uses.
    const QString m_partyCode = useField(kind().headerParty.code);
    const QString m_partyName = useField(kind().headerParty.name);
    const QString m_partyId = useField(kind().headerParty.id);
    const QString m_TDenom = useField(QStringLiteral("TDenom"));
    const QString m_TInd = useField(QStringLiteral("TInd"));
    const QString m_TLoc = useField(QStringLiteral("TLoc"));
    const QString m_TStato = useField(QStringLiteral("TStato"));
    const QString m_TPv = useField(QStringLiteral("TPv"));
    const QString m_TCAP = useField(QStringLiteral("TCAP"));
    const QString m_tCodPag = useField(QStringLiteral("tCodPag"));
    const QString m_tCodModPag = useField(QStringLiteral("tCodModPag"));
    const QString m_tSconto = useField(QStringLiteral("tSconto"), kind().features.partyGivesDiscount);
    const QString m_tAgenteAppo = useField(QStringLiteral("tAgenteAppo"), kind().has(KindPart::Agent));
    const QString m_tZona = useField(QStringLiteral("tZona"), kind().features.partyGivesDiscount);
};

// The price list the rows take their prices from: none, or one that decodes.
class PriceListPart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void attach() override;
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;
    int headerCheckPlace() const override { return checkorder::PriceList; }

private:
    // The fields the part uses.
    const QString m_tListino = useField(QStringLiteral("tListino"));
    const QString m_tDescListino = useField(QStringLiteral("tDescListino"));
    const QString m_tAppoListini = useField(QStringLiteral("tAppoListini"));
};

// A part whose fields sit on the transport page of a kind that has one,
// else on the header: checked with the header where they are on the header
// page, else with the transport page before a save (after its carriers).
class TransportPagePart : public FieldPart
{
public:
    TransportPagePart(PartHost &host, FieldLinks &links, int headerPlace);
    int headerCheckPlace() const override;
    std::optional<Outcome> checkBeforeSave() override;

protected:
    bool onTransportPage() const;

private:
    int m_headerPlace;
};

// The agent of the document, on the header or (for a kind with one) on the
// transport page: none, or one that decodes.
class AgentPart : public TransportPagePart
{
public:
    AgentPart(PartHost &host, FieldLinks &links);
    void describe(EditorLayout &layout) const override;
    void attach() override;
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;

private:
    // The fields the part uses.
    const QString m_tAgente = useField(QStringLiteral("tAgente"));
    const QString m_tDescAgente = useField(QStringLiteral("tDescAgente"));
    const QString m_tAgenteAppo = useField(QStringLiteral("tAgenteAppo"));
};

// The payment type and method, in their frame on the page the profile
// names: both or neither, each decoded.
class PaymentPart : public TransportPagePart
{
public:
    PaymentPart(PartHost &host, FieldLinks &links);
    void describe(EditorLayout &layout) const override;
    void attach() override;
    void readHeader(HeaderFields &fields) const override;
    bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const override;

private:
    // The fields the part uses.
    const QString m_tCodPag = useField(QStringLiteral("tCodPag"));
    const QString m_tDescPag = useField(QStringLiteral("tDescPag"));
    const QString m_tCodModPag = useField(QStringLiteral("tCodModPag"));
    const QString m_tDescModPag = useField(QStringLiteral("tDescModPag"));
};

// The transport page: goods, carriers, zone and terms, and its check before
// a save: the carriers given must decode (the agent and the payment on the
// page check themselves after it).
class TransportPart : public FieldPart
{
public:
    using FieldPart::FieldPart;
    void describe(EditorLayout &layout) const override;
    void attach() override;
    std::optional<Outcome> checkBeforeSave() override;

private:
    static constexpr int kCarriers = 2;
    // The fields the part uses.
    const QStringList m_carriers = useFields(QStringLiteral("tVett"), kCarriers);
    const QStringList m_carrierDescriptions = useFields(QStringLiteral("tDescVett"), kCarriers);
    const QStringList m_carrierIds = {useField(QStringLiteral("tVett1Appo")), useField(QStringLiteral("tVett2Appo"))};
    const QStringList m_carrierNotes = useFields(QStringLiteral("tNote"), kCarriers);
    const QString m_tCausTrasp = useField(QStringLiteral("tCausTrasp"));
    const QString m_tAspetto = useField(QStringLiteral("tAspetto"));
    const QString m_tPeso = useField(QStringLiteral("tPeso"));
    const QString m_tNumColli = useField(QStringLiteral("tNumColli"));
    const QString m_tZona = useField(QStringLiteral("tZona"));
    const QString m_tDescZona = useField(QStringLiteral("tDescZona"));
    const QString m_tPorto = useField(QStringLiteral("tPorto"));
    const QString m_Text2 = useField(QStringLiteral("Text2"));
};

} // namespace amb::invoicing
