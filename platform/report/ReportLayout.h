#pragma once

#include "PageStore.h"
#include "ReportProject.h"

#include <QHash>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace amb::report {

// Named values handed to a report, kept in the order they were first
// defined. Names match without regard to case, as the column names they
// come from do ("FATNCRig.CdIva" finds "FATNCRig.CdIVA").
class AMB_REPORT_EXPORT Definitions
{
public:
    struct Entry
    {
        QString name;
        QString value;
    };

    // Defines or redefines a value (a redefinition keeps the first place and name).
    void define(const QString &name, const QString &value);
    void clear();
    const QString *find(const QString &name) const;
    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    // How a record value becomes the text a report shows: numbers in the
    // workstation's plain number form, nothing for a null value.
    static QString text(const QVariant &value);

private:
    // The entry of a name however it is written, -1 for none. A name is
    // folded to its case once for each way it is written.
    qsizetype indexOf(const QString &name) const;

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;  // by the folded name
    mutable QHash<QString, qsizetype> m_spelled;  // by the name as written, once met
};

// The page number and the number of pages, shown as {Pagina} and {Pagine}.
inline constexpr const char *kPageNumberName = "Pagina";
inline constexpr const char *kPageCountName = "Pagine";

// Fills a content: "{Name}" shows the named value (nothing when it is not
// defined), "{Name|2}" a number with two decimals and thousands grouping
// ("1.234,50"; any count 0 to 9), "{Name|#Other}" a number with as many
// decimals as the value Other says, "{Name|data}" an ISO date as dd/MM/yyyy;
// "{{" and "}}" are braces. A part between "[[" and "]]" shows only when
// one of the values it names is not empty (blanks alone are empty), so that a label goes with its
// value ("[[P.IVA {Anagrafica.Piva}]]" shows nothing without a VAT number);
// brackets around no value are text. A line whose names hold "*"
// ("{RIEP_IVA.Codice_IVA_*}") is repeated with 1, 2, 3, ... in their place
// for as long as one of its names has a value that is not empty: a list of
// any length. Repeated names that share their text before the last "."
// make one list ("RIEP_IVA"): given the repeated names of the whole report
// (`listNames`), a line goes on while any name of its lists has a value, so
// that the columns of one list, each an object of its own, show as many
// lines, an empty entry a blank line in its place. `lookup` answers a name,
// null when unknown.
using Lookup = std::function<const QString *(const QString &name)>;
AMB_REPORT_EXPORT QString expandContent(const QString &content, const Lookup &lookup,
                                        const QStringList &listNames = {});
// The repeated names of contents, once each, in order.
AMB_REPORT_EXPORT QStringList repeatedNames(const QStringList &contents);
AMB_REPORT_EXPORT QString formatValue(const QString &value, const QString &format);
// Whether a content has a repeated line. A text object with one shows every
// line it gives, one line each, never wrapped: its font shrinks, down to a
// legible 6 pt, until they all fit its box's height (so the columns of a
// list, of one height and font, keep their lines side by side), and a line
// wider than the box is written smaller on its own place.
//
// A text object with columns (`TextObject::columns`) shows each line of its
// content as a row, repeated lines included, and the parts of a line between
// tabs as the cells of its columns: a cell's text wraps within its column,
// the row is as high as its tallest cell, and every cell starts on the row's
// first line (an amount beside the first line of its description). What
// lies beyond the last column stays in it; a value's tab stays in its cell.
//
// Both are lists. The lines at the top of a list that show no value are its
// headings, drawn in bold; a heading without a tab (its caption) takes the
// whole box, in the text's caption font when it has one. A list whose rows
// all show nothing shows nothing, not even its headings.
//
// Any text object too short for what it shows draws it smaller, down to
// 6 pt. When even that leaves some out, a list of the last page goes on: its
// box shows, in its own size, the rows it holds whole and, under them, the
// page it goes on on ("segue a pagina 3"); the others follow on pages added
// after the last (ContinuedLists.h), under the page they come from
// ("seguito da pagina 2") and the list's headings, in the table's place
// (without a table, between the objects of every page), across the list's
// own place: lists side by side start at its top, one under another below
// it. A row never parts; one taller than that whole place is cut with "…".
// Any other text ends its last line with "…".
// A word wider than its box is drawn smaller, down to 2 pt, and what is
// wider still is cut at the box's edge with "…".
AMB_REPORT_EXPORT bool repeatsLines(const QString &content);
// The names a content refers to, in order.
AMB_REPORT_EXPORT QStringList contentNames(const QString &content);
// The names a content's formats take their decimals from ("Other" of
// "{Name|#Other}"), in order.
AMB_REPORT_EXPORT QStringList formatNames(const QString &content);
// Why a content does not read as it is meant to: a "{" that is never
// closed, or a format no value takes ("{Name|x}", "{Name|}", "{Name|#}");
// "" when it reads. Such a content still prints, the reference as written
// or the value unformatted.
AMB_REPORT_EXPORT QString contentProblem(const QString &content);

// A laid-out report: what its paper is, and its pages, read one at a time
// from where they are kept. Copies share the pages.
struct AMB_REPORT_EXPORT ReportDocument
{
    QString title;
    QSizeF pageSize;  // mm
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    std::shared_ptr<const PageStore> pages;

    int pageCount() const { return pages ? pages->pageCount() : 0; }
    ReportPage page(int index) const { return pages ? pages->page(index) : ReportPage(); }
};

// Lays out one report: the page objects, the table lines with their page
// breaks (the column headings repeat on every page that carries the table)
// and the objects of the last page. It knows nothing of printers. It holds
// only the page it is on: a page goes to the store as the next one opens.
class AMB_REPORT_EXPORT ReportLayoutEngine
{
public:
    // Without a store the pages are kept in memory.
    explicit ReportLayoutEngine(const ReportProject &project, std::shared_ptr<PageStore> store = nullptr);
    ~ReportLayoutEngine();
    ReportLayoutEngine(const ReportLayoutEngine &) = delete;
    ReportLayoutEngine &operator=(const ReportLayoutEngine &) = delete;

    // Opens a new page and places its objects (every page, first page).
    void newPage(const Definitions &variables, const Definitions &fields);
    bool hasPage() const;
    // Whether the open page already carries table lines.
    bool pageHasLines() const;

    // Places a table line from the fields; opens a new page first when the
    // line does not fit in what is left of the table on this one.
    void addLine(const Definitions &variables, const Definitions &fields);

    // Ends the table: places the objects of the last page. False when they
    // need room the table lines already take: then a new page was opened and
    // the caller calls again.
    bool finish(const Definitions &variables, const Definitions &fields);
    bool isFinished() const;

    int pageCount() const;
    // Puts the open page in the store and hands the report over; its pages
    // show the number of pages in place of {Pagine}.
    ReportDocument takeDocument(const QString &title);

    // Lays out a whole report at once, in memory: the page objects and one
    // table line for each set of fields, then the last page.
    static ReportDocument layout(const ReportProject &project, const Definitions &variables,
                                 const QList<Definitions> &lines, const QString &title = QString());

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace amb::report
