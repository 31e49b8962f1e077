/*
 * Drives the editor's search page. The constructor sets up the paged result model and its columns,
 * and describe lays out the period and counterparty boxes. run checks the criteria and hands the
 * archive query to the model, and every move ends in reposition, which keeps m_row within the rows
 * held and emits changed. open must come before run and before any counterparty box is decoded,
 * since those use m_search; attach wires the boxes once the host's model holds them.
 */
#include "SearchList.h"

#include "Database.h"
#include "DocumentModel.h"
#include "EditorLayout.h"
#include "PartHost.h"
#include "RecordModel.h"

namespace amb::invoicing {

SearchList::SearchList(PartHost &host)
    : m_host(host)
    , m_profile(host.profile())
{
    // Parented to this object, so Qt deletes it with the list; the raw pointer never owns it.
    m_result = new PagedRecordModel(this);
    // A page the grid asked for while it was drawn: told once the drawing is over.
    connect(
        m_result, &PagedRecordModel::readFailed, this,
        [this](const QString &text) { m_host.report(Outcome::box(text, ui::Icon::Critical)); },
        Qt::QueuedConnection);
    // Rows read before the ones held (the grid scrolled to their top) move the current one down.
    connect(m_result, &PagedRecordModel::rowsReadBefore, this, [this](int count) {
        // With no current row (-1) nothing shifts; otherwise the same document stays current, so
        // row 5 with 20 rows read before it becomes row 25.
        if (m_row >= 0)
            m_row += count;
    });
    // Only the date and total columns take a formatter; the others show the stored value as read.
    const auto date = [](const QVariant &value) { return RecordModel::dateText(value); };
    const auto amount = [](const QVariant &value) { return RecordModel::amountText(value); };
    m_result->setColumns({{m_profile.searchDateCaption, QStringLiteral("DataReg"), date},
                          {QStringLiteral("Numero"), QStringLiteral("Numero")},
                          {QStringLiteral("NumInt"), QStringLiteral("NumInt"), {}, true},
                          {QStringLiteral("Causale"), QStringLiteral("idCausaleDoc")},
                          {m_profile.partyCaption, QStringLiteral("Codice")},
                          {QStringLiteral("Denominazione"), QStringLiteral("Denominazione")},
                          {m_profile.searchTotalCaption, m_profile.searchEuroTotal, amount, true}});
}

SearchList::~SearchList() = default;

void SearchList::describe(EditorLayout &layout, const KindProfile &profile)
{
    layout.addLine(kPanel, {QStringLiteral("Documenti"), {BoxSpec::date(kFrom, QString())}});
    layout.addLine(kPanel, {QStringLiteral("Al"), {BoxSpec::date(kTo, QString())}});
    layout.addLine(kPanel, {profile.partyCaption,
                            {BoxSpec::text(profile.searchParty.code, QString(), 10),
                             BoxSpec::description(profile.searchParty.name),
                             BoxSpec::hidden(profile.searchParty.id, QString())}});
    // Every box on the search panel, not only the three just added, gets the Search scope.
    for (PageLayout &page : layout.pages()) {
        if (page.panel != kPanel)
            continue;
        for (LineSpec &line : page.lines) {
            for (BoxSpec &box : line.boxes)
                box.scope = DocumentModel::Scope::Search;
        }
    }
}

QVariantList SearchList::keyOf(const QSqlRecord &header) const
{
    return m_result->keyOf(header);
}

void SearchList::open(const QSqlDatabase &database)
{
    // A new open replaces any search made before; run and the counterparty look-ups use it.
    m_search = std::make_unique<DocumentSearch>(database, m_profile);
}

void SearchList::attach()
{
    // The counterparty: its code gives the name and id, its id the code.
    connect(&m_host.model(), &DocumentModel::changed, this, [this](const QString &name) {
        if (name == m_profile.searchParty.code)
            onCodeChanged();
        else if (name == m_profile.searchParty.id)
            onIdChanged();
    });
    using Event = PartHost::FieldEvent;
    m_host.onField(m_profile.searchParty.code, Event::DoubleClick, [this] { lookup(); });
    m_host.onField(m_profile.searchParty.name, Event::DoubleClick, [this] { lookup(); });
}

void SearchList::setDefaultPeriod(const QDate &today)
{
    m_host.model().setText(kFrom, DocumentSearch::defaultFrom(today));
    m_host.model().setText(kTo, DocumentSearch::defaultTo(today));
}

std::optional<DocumentKey> SearchList::currentKey() const
{
    // An empty record, as when nothing is current, gives no key rather than a key of empty values.
    const QSqlRecord row = currentRecord();
    if (row.isEmpty())
        return std::nullopt;
    return DocumentKey::of(row);
}

// --- reading and moving -------------------------------------------------------------------------

SearchCriteria SearchList::criteria() const
{
    const DocumentModel &model = m_host.model();
    return {model.text(kFrom), model.text(kTo), model.text(m_profile.searchParty.code),
            model.text(m_profile.searchParty.name)};
}

bool SearchList::check()
{
    // Cleared first, so a check that passes leaves no message from an earlier one.
    m_host.clearError(kErrorLine);
    const SearchCheck check = DocumentSearch::validate(criteria(), m_profile);
    if (check.ok())
        return true;
    QString field;
    // The message is shown against the box at fault; any field other than the two dates points at
    // the counterparty code.
    switch (check.field) {
    case SearchCheck::Field::From:
        field = kFrom;
        break;
    case SearchCheck::Field::To:
        field = kTo;
        break;
    default:
        field = m_profile.searchParty.code;
        break;
    }
    m_host.showError(kErrorLine, check.message, field);
    return false;
}

bool SearchList::run()
{
    if (!check())
        return false;
    // Reached only after the check passes; m_search must already be opened.
    m_result->setQuery(m_host.base()->database(), m_search->query(criteria()));
    m_row = found() ? 0 : -1;
    reposition();
    return true;
}

void SearchList::refresh(const QList<QVariantList> &keys, bool toFirstRow)
{
    // Keys that are empty or whose first value is null are skipped rather than sent to the model.
    for (const QVariantList &key : keys) {
        if (!key.isEmpty() && !key.first().isNull())
            m_result->refreshRow(key);
    }
    if (toFirstRow)
        m_row = found() ? 0 : -1;
    reposition();
}

void SearchList::refreshCurrent()
{
    refresh({m_result->keyOf(currentRecord())}, false);
}

void SearchList::choose(int row)
{
    // A negative row or the row already current changes nothing and emits no signal.
    if (row < 0 || row == m_row)
        return;
    m_row = row;
    reposition();
}

void SearchList::moveTo(int row)
{
    // readTo gives the row it reached, negative when none; then the current row stays, but changed
    // is still emitted.
    if (const int read = m_result->readTo(row); read >= 0)
        m_row = read;
    reposition();
}

void SearchList::moveToFirst()
{
    m_result->readFirst();
    moveTo(0);
}

void SearchList::moveToLast()
{
    // The list's last page, read from its end: the pages between are not read.
    m_result->readLast();
    // After readLast the rows held end the list, so the last of them is its last document.
    moveTo(m_result->rowCount() - 1);
}

void SearchList::reposition()
{
    const int count = m_result->rowCount();
    // The row is bounded only when there are rows: with 12 rows a row of 15 becomes 11. An empty
    // list keeps m_row as it is, since qBound needs its minimum not above its maximum.
    if (count > 0)
        m_row = qBound(0, m_row, count - 1);
    Q_EMIT changed();
}

// --- the counterparty boxes ---------------------------------------------------------------------

void SearchList::onCodeChanged()
{
    DocumentModel &model = m_host.model();
    try {
        // An unknown code clears the name but leaves the id box as it was.
        const auto party = m_search->partyByCode(model.text(m_profile.searchParty.code));
        if (!party) {
            model.setText(m_profile.searchParty.name, QString());
            return;
        }
        model.setText(m_profile.searchParty.name, party->name);
        model.setText(m_profile.searchParty.id, QString::number(party->id));
    } catch (const DbError &error) {
        // Not a wrong code: the archive could not be read. Say so, and keep
        // no party a failed look-up could not confirm.
        model.setText(m_profile.searchParty.name, QString());
        m_host.report(Outcome::box(error.shown(), ui::Icon::Critical));
    }
}

void SearchList::onIdChanged()
{
    IBase *base = m_host.base();
    // m_decoding stops a second decode from starting inside this one, since setting the code below
    // can lead through onCodeChanged to a new id.
    if (m_decoding || !base)
        return;
    m_decoding = true;
    DocumentModel &model = m_host.model();
    try {
        const QString code = base->decodeCode(QStringLiteral("id"), model.text(m_profile.searchParty.id),
                                              m_profile.partyRegistry, QStringLiteral("Codice"), false);
        model.setText(m_profile.searchParty.code, code);
    } catch (const DbError &error) {
        m_host.report(Outcome::box(error.shown(), ui::Icon::Critical));
    }
    // Reset after the catch, so a failed decode does not leave later id changes ignored.
    m_decoding = false;
}

void SearchList::lookup()
{
    IBase *base = m_host.base();
    if (!base)
        return;
    m_host.openPartyLookup();
    // An empty result leaves the boxes untouched.
    const QString chosen = base->lookupResult(1);
    if (chosen.isEmpty())
        return;
    m_host.model().setText(m_profile.searchParty.id, chosen);
    // Decoded here directly, so the code box follows the chosen id.
    onIdChanged();
}

} // namespace amb::invoicing
