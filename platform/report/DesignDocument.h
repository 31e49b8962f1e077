#pragma once

#include "ReportLayout.h"

namespace amb::report {

// One thing of a project the designer can select.
struct AMB_REPORT_EXPORT DesignItem
{
    enum Kind { Page, Text, Table, Column };
    Kind kind = Page;
    int index = -1;  // of the text or of the column

    bool operator==(const DesignItem &) const = default;
};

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
    // Moves or sizes a text or the table: kept on the paper, at least 2 mm
    // each way, on a half-millimetre grid. A column takes only the width.
    void setRect(const DesignItem &item, const QRectF &rect);

    // The item under a point of the page: texts over the table, later
    // texts over earlier ones, a column within the table. `onHandle` tells
    // whether the point is on its sizing corner (within `handle` mm).
    DesignItem hitTest(const QPointF &point, double handle, bool *onHandle = nullptr) const;

    // The content of a text or column with a reference to the named value
    // inserted at `position` (at the end when out of range).
    void insertReference(const DesignItem &item, const QString &name, int position = -1);

    // Names the contents show that are not defined now.
    QStringList unknownNames() const;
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

    ReportProject m_project;
    Definitions m_variables;
    Definitions m_fields;
    bool m_modified = false;
};

} // namespace amb::report
