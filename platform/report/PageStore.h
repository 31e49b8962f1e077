#pragma once

#include "Error.h"
#include "ReportProject.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>

namespace amb::report {

// Stands for the number of pages in a page laid out before the last page is
// known; a page read back from its store has the number in its place.
inline constexpr QChar kPageCountMark(0xE000);

// What a laid-out page holds, in millimetres from the paper's corner.
struct AMB_REPORT_EXPORT PlacedText
{
    QRectF rect;
    QString text;
    FontSpec font;
    Align align = Align::Left;
};

struct AMB_REPORT_EXPORT ReportPage
{
    int number = 0;
    QList<PlacedText> texts;
    QList<QLineF> rules;
    QList<QRectF> frames;
    // The cells of each table line printed on this page, in order: as far
    // as the page shows them (a cell cut short keeps what it shows).
    QList<QStringList> lines;
    bool headings = false;

    // All the page's texts joined in reading order, one per line (for checks).
    QString plainText() const;
};

// Where laid-out pages are kept while a report is printed, and read back one
// at a time. A page is kept as it was laid out, with a mark where the number
// of pages goes; a page read back shows the number of pages kept by then,
// which is the report's own once its last page is in.
class AMB_REPORT_EXPORT PageStore
{
public:
    virtual ~PageStore();

    virtual void append(const ReportPage &page) = 0;
    virtual int pageCount() const = 0;
    // Whether a page could not be kept (a full disk): the report is not whole.
    virtual bool failed() const { return false; }
    // Why a page could not be kept, for the user: where and the system's
    // reason; "" when none failed.
    virtual QString failure() const { return {}; }
    // The page at `index` (from 0) with {Pagine} filled in; an empty page
    // when there is none. Throws Error when a page kept in a file cannot be
    // read back whole (the file cut short or damaged, a failed read).
    ReportPage page(int index) const;

    // Pages kept in memory, for reports of a few pages.
    static std::shared_ptr<PageStore> inMemory();
    // Pages kept, beyond the first few, in a file of their own that has no
    // name in any folder (it goes away with the store, whatever way the
    // program ends), so that the memory a report takes does not grow with
    // its pages.
    static std::shared_ptr<PageStore> spooled();

protected:
    virtual ReportPage stored(int index) const = 0;
};

} // namespace amb::report
