#pragma once

#include "DocumentStore.h"
#include "HeaderValidation.h"
#include "InvoiceMath.h"
#include "KindProfile.h"
#include "Outcome.h"
#include "SalesTotals.h"

#include <memory>
#include <optional>
#include <vector>

namespace amb::invoicing {

class PartHost;
class DocumentModel;
class EditorLayout;
class FieldLinks;

// The places of the parts' header checks, first to last. The first failure
// gives the user its message and focus, and what a check writes back (a new
// document's fiscal year, the zeroed discount, the warehouse causal read
// again) is written only when every check before it passed.
namespace checkorder {
inline constexpr int Header = 10;       // date and a new document's fiscal year, number, causal
inline constexpr int Party = 20;
inline constexpr int PriceList = 30;
inline constexpr int DeliveryDate = 40;
inline constexpr int Agent = 50;        // where the agent is on the header page
inline constexpr int Discount = 60;
inline constexpr int Payment = 70;      // where the payment is on the header page
inline constexpr int Movement = 80;
} // namespace checkorder

// A part of a kind's behaviour: the boxes it puts on the pages, what it
// does as they change, and its share of the checks, totals and print. A kind
// is the parts it has; a part it lacks is absent, never a step that passes.
class EditorPart
{
public:
    explicit EditorPart(PartHost &host)
        : m_host(host)
    {
    }
    virtual ~EditorPart() = default;
    EditorPart(const EditorPart &) = delete;
    EditorPart &operator=(const EditorPart &) = delete;

    // The boxes the part puts on the kind's pages.
    virtual void describe(EditorLayout &layout) const { Q_UNUSED(layout); }
    // Wires the part to the document's fields, once the model has them.
    virtual void attach() {}
    // The part's header fields as the document has them, for the header's check.
    virtual void readHeader(HeaderFields &fields) const { Q_UNUSED(fields); }
    // The part's check of its header fields, before a save and before a new
    // row: false when they fail, with the failure (and what the check writes
    // back) in `check`. The checks of the parts run by their place.
    virtual bool checkHeader(const HeaderFields &fields, const HeaderContext &context, HeaderCheck &check) const
    {
        Q_UNUSED(fields);
        Q_UNUSED(context);
        Q_UNUSED(check);
        return true;
    }
    // The place of the part's header check (checkorder); 0 for none.
    virtual int headerCheckPlace() const { return 0; }
    // A check before the document is stored, after the header's; the parts
    // check in order and the first failure stops the save.
    virtual std::optional<Outcome> checkBeforeSave() { return std::nullopt; }
    // The part's report variables, in the print currency.
    virtual QList<ReportVariable> printVariables(const PrintCurrency &currency) const
    {
        Q_UNUSED(currency);
        return {};
    }
    // A button of the rows toolbar the part serves: true when it served it.
    virtual bool rowCommand(const QString &key, Outcome *outcome)
    {
        Q_UNUSED(key);
        Q_UNUSED(outcome);
        return false;
    }

    // The names of the document's fields the part reads and writes, where
    // the kind has them.
    const QStringList &fieldNames() const { return m_fieldNames; }

protected:
    // A field of the document the part uses, by the name of its box. A part
    // names its fields only through members it makes with this, so that
    // every name it uses is listed and a test finds each in the kind's
    // model, and the kind's editor is refused when one is missing (the model
    // itself refuses a name it lacks). `present` false: the kind has no such
    // field; the part reads and writes it only through textIfAny() and
    // setTextIfAny(), or asks the model first.
    QString useField(const QString &name, bool present = true)
    {
        if (present)
            m_fieldNames.append(name);
        return name;
    }
    // The fields stem1 .. stem`count`.
    QStringList useFields(const QString &stem, int count)
    {
        QStringList names;
        for (int n = 1; n <= count; ++n)
            names << useField(stem + QString::number(n));
        return names;
    }
    // The profile of the host's kind.
    const KindProfile &kind() const;

    PartHost &m_host;

private:
    QStringList m_fieldNames;
};

// A part that works on the document's fields through the code-field wiring
// the kind's parts share.
class FieldPart : public EditorPart
{
public:
    FieldPart(PartHost &host, FieldLinks &links)
        : EditorPart(host)
        , m_links(links)
    {
    }

protected:
    FieldLinks &m_links;
};

// The header's own check (mode 0 before a save, 1 before a new row).
class HeaderCheckPart
{
public:
    virtual ~HeaderCheckPart() = default;
    virtual Outcome validateHeader(int mode) = 0;
};

// The rows page: storing and deleting the row being entered, and showing
// the current row's item.
class RowsPart
{
public:
    virtual ~RowsPart() = default;
    virtual Outcome saveRow() = 0;
    virtual Outcome deleteRow() = 0;
    virtual void showRowItem() = 0;
    // Shows the current row's type (and its item, outside row entry).
    virtual void showRowType() = 0;
    // The item code of a stored row (the code its type's registry gives its
    // item id; none for a text row), as the rows page shows it. Throws DbError.
    virtual QString storedItemCode(const QSqlRecord &row) const = 0;
    // Whether a row that moves stock was entered, changed or deleted since
    // the document was opened (a save under an existing movement warns).
    bool stockRowsChanged() const { return m_stockRowsChanged; }
    void setStockRowsChanged(bool changed) { m_stockRowsChanged = changed; }

private:
    bool m_stockRowsChanged = false;
};

// The header's totals from the rows (and the expenses), as the editor shows
// them: the part works them out by the kind's rule (common/core/DocumentTotals)
// and puts them in the header's boxes.
class TotalsPart
{
public:
    virtual ~TotalsPart() = default;
    // Works the totals out again and shows them.
    virtual void refreshTotals() = 0;
    // For as long as the hold lives, the part reads the rows' sums once,
    // from their table: a save's check and the totals it stores and shows
    // work on the same figures, those of the rows it stores. A part without
    // sums of rows holds nothing.
    virtual SalesTotals::Hold holdRowSums() { return {}; }
};

// The automatic warehouse movement of a kind that moves stock.
class WarehousePart
{
public:
    virtual ~WarehousePart() = default;
    // The movement check before a save: an outcome when no row moves under
    // the causal given.
    virtual std::optional<Outcome> checkRowsToMove() = 0;
    // Writes the movement inside the save's transaction; its number, 0 when
    // none was written. Throws DbError to stop the save.
    virtual qint32 writeMovement(const DocumentStore::SaveContext &context) = 0;
    // Gives the stock back and deletes the linked movement, inside the
    // delete's transaction.
    virtual void deleteMovement() = 0;
};

// Printing: the print button and its menu.
class PrintPart
{
public:
    virtual ~PrintPart() = default;
    // Prints (256), previews (512) or writes a PDF (1024) of the working copy.
    virtual void printDocument(int mode, bool askSetup) = 0;
    virtual void printMenu(const PrintMenuEntry &entry) = 0;
    // The report project the next print uses (the print button sets the
    // kind's first; an item of its menu, its own).
    QString reportProject() const { return m_reportProject; }
    void setReportProject(const QString &project) { m_reportProject = project; }

private:
    QString m_reportProject;
};

// A kind's behaviour: its parts, in the order their checks run. The parts
// every kind must have (header check, rows, totals, print) are found once;
// a kind without them has no behaviour and no editor.
class KindBehaviour
{
public:
    // The behaviour of `profile`'s kind, made of the parts its profile
    // names; none for a profile of no kind or without the parts every kind
    // must have.
    static std::unique_ptr<KindBehaviour> make(const KindProfile &profile, PartHost &host);
    static bool exists(const KindProfile &profile);
    // An empty behaviour for `host`, to add parts to.
    explicit KindBehaviour(PartHost &host);
    ~KindBehaviour();

    // The code fields' wiring the parts share.
    FieldLinks &links() const { return *m_links; }

    const std::vector<std::unique_ptr<EditorPart>> &parts() const { return m_parts; }
    void describe(EditorLayout &layout) const;
    void attach();

    HeaderCheckPart &header() const { return *m_header; }
    RowsPart &rows() const { return *m_rows; }
    TotalsPart &totals() const { return *m_totals; }
    PrintPart &print() const { return *m_print; }
    // Null for a kind that moves no stock.
    WarehousePart *warehouse() const { return m_warehouse; }

    // The header's fields, each part reading its own.
    HeaderFields headerFields() const;
    // The header's check of `fields`: the parts' checks by their place, up to
    // the first failure; mode 1 (before a new row) ends there, any other mode
    // then wants rows and asks about a duplicate number. Throws DbError.
    HeaderCheck checkHeader(const HeaderFields &fields, const HeaderContext &context, int mode) const;
    // The checks of the parts after the header's, in order.
    std::optional<Outcome> checkBeforeSave();
    // The report variables of every part, in order.
    QList<ReportVariable> printVariables(const PrintCurrency &currency) const;
    // A rows toolbar button one of the parts serves.
    bool rowCommand(const QString &key, Outcome *outcome);

    // Adds a part (the behaviour takes it), noting the shares it serves.
    template <class Part> Part *add(std::unique_ptr<Part> part)
    {
        Part *raw = part.get();
        note(raw);
        m_parts.push_back(std::move(part));
        return raw;
    }

    // Puts `part` in the place of the kind's first part of type Old (a kind
    // made like another but for one part); false when there is none.
    template <class Old> bool replace(std::unique_ptr<EditorPart> part)
    {
        for (auto &slot : m_parts) {
            if (!dynamic_cast<Old *>(slot.get()))
                continue;
            forget(slot.get());
            slot = std::move(part);
            note(slot.get());
            return true;
        }
        return false;
    }

    // The part of a type, null when the kind has none.
    template <class Part> Part *find() const
    {
        for (const auto &part : m_parts) {
            if (auto *found = dynamic_cast<Part *>(part.get()))
                return found;
        }
        return nullptr;
    }

    // Whether every share a kind needs is served.
    bool isComplete() const { return m_header && m_rows && m_totals && m_print; }
    // The fields the parts name that `model` lacks, checked
    // once the kind's model is defined: a part's handle that is not there is
    // a fault of the program, found when the kind is built.
    QStringList missingFields(const DocumentModel &model) const;

private:
    void forget(EditorPart *part)
    {
        if (dynamic_cast<HeaderCheckPart *>(part) == m_header)
            m_header = nullptr;
        if (dynamic_cast<RowsPart *>(part) == m_rows)
            m_rows = nullptr;
        if (dynamic_cast<TotalsPart *>(part) == m_totals)
            m_totals = nullptr;
        if (dynamic_cast<PrintPart *>(part) == m_print)
            m_print = nullptr;
        if (dynamic_cast<WarehousePart *>(part) == m_warehouse)
            m_warehouse = nullptr;
    }

    template <class Part> void note(Part *part)
    {
        if (auto *p = dynamic_cast<HeaderCheckPart *>(part))
            m_header = p;
        if (auto *p = dynamic_cast<RowsPart *>(part))
            m_rows = p;
        if (auto *p = dynamic_cast<TotalsPart *>(part))
            m_totals = p;
        if (auto *p = dynamic_cast<PrintPart *>(part))
            m_print = p;
        if (auto *p = dynamic_cast<WarehousePart *>(part))
            m_warehouse = p;
    }

    PartHost &m_host;
    // The code fields' wiring the parts share; it goes after them.
    std::unique_ptr<FieldLinks> m_links;
    std::vector<std::unique_ptr<EditorPart>> m_parts;
    HeaderCheckPart *m_header = nullptr;
    RowsPart *m_rows = nullptr;
    TotalsPart *m_totals = nullptr;
    PrintPart *m_print = nullptr;
    WarehousePart *m_warehouse = nullptr;
};

} // namespace amb::invoicing
