#pragma once

#include "ReportLayout.h"

#include <QMap>

namespace amb::report {

// One thing of a project the designer can select.
using DesignItem = ProjectObject;

// The project the layout designer edits, with the values defined when it was
// opened; every change the window makes goes through here.
class AMB_REPORT_EXPORT DesignDocument
{
public:
    DesignDocument(const ReportProject &project, const Definitions &variables, const Definitions &fields);

    const ReportProject &project() const { return m_project; }
    const Definitions &variables() const { return m_variables; }
    const Definitions &fields() const { return m_fields; }
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Direct access for the property boxes; they call touch() after a change.
    ReportProject &edit() { return m_project; }
    void touch() { m_modified = true; }

    // The page, the texts, the table and its columns, in that order.
    QList<DesignItem> items() const;
    bool isValid(const DesignItem &item) const;
    QString label(const DesignItem &item) const;

    DesignItem addText(const QString &content = QString());
    // The table, made when there is none.
    DesignItem addTable();
    DesignItem addColumn(const QString &title = QString(), const QString &content = QString());
    // Removes the item (not the page); answers the item to select next.
    DesignItem remove(const DesignItem &item);

    // Where the item lies on the page, in millimetres (a column: its strip of the table).
    QRectF rect(const DesignItem &item) const;
    // Moves a text or the table with the mouse: on a half-millimetre grid,
    // kept on the paper, the table's columns too; its size stays.
    void moveTo(const DesignItem &item, const QPointF &topLeft);
    // Sizes a text, the table or a column (its width) with the mouse: on a
    // half-millimetre grid, at least 2 mm each way, within the paper from
    // where it is, the columns it pushes included; its place stays.
    void resizeTo(const DesignItem &item, const QSizeF &size);

    // The parts of a place typed for an item.
    enum class Side { Left, Top, Width, Height };
    // Why a place typed for an item would take it off the paper, for each
    // part typed (one that differs from the item's) that does so, the
    // columns of the table it moves or widens included; nothing moves to
    // make room for another.
    QMap<Side, QString> offPaper(const DesignItem &item, const QRectF &wanted) const;
    // Why objects would print beyond the paper or out of their box, each
    // with the object and how far it would reach (PaperFit::overreaches).
    QStringList paperProblems() const;
    // What of the project its file could not hold, so that its reader
    // would refuse the file: more texts or table columns than a project
    // has, a value whose line would be too long; each with its object and
    // the limit.
    QStringList fileProblems() const;
    // Why a project file's text would not read back as the project it was
    // written from; "" when it does.
    QString readBackProblem(const QByteArray &text) const;
    // Why columns would be wider than a text's box at a place; "" when they fit.
    static QString columnsBeyondBox(const TextObject &text, const QRectF &place, const QList<TextColumn> &columns);
    // Puts a text or the table at a place typed, as it is (a column takes its width).
    void place(const DesignItem &item, const QRectF &rect);

    // A box's text that gives no value, kept as typed with why, also while
    // another object is picked, until the box gives one or its object goes.
    void keepUnread(const DesignItem &item, const QString &box, const QString &label, const QString &text,
                    const QString &problem);
    void forgetUnread(const DesignItem &item, const QString &box);
    const QString *unreadText(const DesignItem &item, const QString &box) const;
    // Why kept texts give no value, each with its box and object.
    QStringList unreadProblems() const;

    // The item under a point of the page: texts over the table, later
    // texts over earlier ones, a column within the table. `onHandle` tells
    // whether the point is on its sizing corner (within `handle` mm).
    DesignItem hitTest(const QPointF &point, double handle, bool *onHandle = nullptr) const;

    // The content of a text or column with a reference to the named value
    // inserted at `position` (at the end when out of range).
    void insertReference(const DesignItem &item, const QString &name, int position = -1);

    // Names the contents show, or their formats take the decimals from
    // ("{A|#Name}"), that are not defined now.
    QStringList unknownNames() const;
    // Those of them that the project did not name when it was opened: a
    // name typed since.
    QStringList newUnknownNames() const;
    // Why contents and titles do not read (DesignerInput::content), each
    // with the object it is of.
    QStringList contentProblems() const;

    // The report as it prints with the values defined now: the table carries
    // the current fields on a few lines.
    ReportDocument sample(int lines = 3) const;

    static constexpr double kGrid = 0.5;
    static constexpr double kMinSize = 2.0;

private:
    QString *content(const DesignItem &item);

    struct Unread
    {
        DesignItem item;
        QString box;
        QString label;
        QString text;
        QString problem;
    };

    ReportProject m_project;
    Definitions m_variables;
    Definitions m_fields;
    bool m_modified = false;
    QList<Unread> m_unread;
    QStringList m_unknownAtOpening;
};

} // namespace amb::report
