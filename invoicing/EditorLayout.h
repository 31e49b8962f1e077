#pragma once

#include "DocumentModel.h"
#include "KindProfile.h"

#include <QList>
#include <QString>

namespace amb::invoicing {

// Which of the base object's key filters a box passes its keys through.
enum class KeyKind { None, Digits, Number, Text };

// One box of a page: its name (the control's name and the model field's),
// the column it shows, and how it behaves.
struct BoxSpec
{
    enum class Look { Text, Date, Hidden, Shown, Description, Check };
    QString name;
    QString column; // "" = not bound
    int maxLength = 0;
    KeyKind keys = KeyKind::None;
    Look look = Look::Text;
    DocumentModel::Scope scope = DocumentModel::Scope::Header;
    QString caption; // a check box's text
    // An amount shown with digit grouping and this many decimals; -1: plain number text.
    int groupedDecimals = -1;

    static BoxSpec text(const QString &name, const QString &column, int max, KeyKind keys = KeyKind::Text);
    static BoxSpec date(const QString &name, const QString &column, KeyKind keys = KeyKind::Digits);
    static BoxSpec hidden(const QString &name, const QString &column, int max = 0);
    static BoxSpec shown(const QString &name, const QString &column, int max = 10);
    static BoxSpec description(const QString &name);
    static BoxSpec check(const QString &name, const QString &column, const QString &caption);
    // The same box, its amount shown grouped with `decimals` decimals.
    BoxSpec grouped(int decimals) const;
};

// A caption and the boxes beside it.
struct LineSpec
{
    QString caption;
    QList<BoxSpec> boxes;
    int order = 0; // lines of a page or frame go by order, then as added
    // Lines from this order on come under the page's frames.
    static constexpr int kAfterFrames = 1000;
};

// A frame of lines on a page (payment, warehouse movement, one expense).
struct FrameSpec
{
    QString name;
    QString title;
    QList<LineSpec> lines;
    int order = 0;
};

// What one page of the editor holds. The search page and the rows page also
// hold their grid (and the rows page its toolbar and row type list); every
// page holds its lines and frames and an error line.
struct PageLayout
{
    enum class Type { Search, Fields, Rows };
    QString panel;
    QString caption;
    Type type = Type::Fields;
    QString errorLine;
    QList<LineSpec> lines;
    QList<FrameSpec> frames;
    // The rows page's toolbar buttons, by order.
    struct RowButton
    {
        QString key;
        QString caption;
        int order = 0;
    };
    QList<RowButton> rowButtons;
};

// The pages of a kind's editor as its parts describe them: every box with
// its name, column and key filter, on the page (or frame) that holds it.
// The window makes the controls from it and the document model its fields.
class EditorLayout
{
public:
    explicit EditorLayout(const KindProfile &profile);

    const KindProfile &profile() const { return m_profile; }
    QList<PageLayout> &pages() { return m_pages; }
    const QList<PageLayout> &pages() const { return m_pages; }
    // The page holding `panel`; null when the kind has none.
    PageLayout *page(const QString &panel);
    const PageLayout *page(const QString &panel) const;

    void addLine(const QString &panel, const LineSpec &line);
    void addFrame(const QString &panel, const FrameSpec &frame);
    void addRowButton(const QString &key, const QString &caption, int order);

    // Every box, and the model fields of the bound and unbound boxes.
    QList<BoxSpec> boxes() const;
    QList<DocumentModel::Field> modelFields() const;
    // The panel that holds a box ("" when no page does).
    QString panelOf(const QString &box) const;

    // The error line of a page's panel.
    static QString errorLineOf(const QString &panel);

private:
    const KindProfile &m_profile;
    QList<PageLayout> m_pages;
};

} // namespace amb::invoicing
