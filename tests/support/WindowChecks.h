#pragma once

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTabWidget>
#include <QAbstractButton>
#include <QComboBox>
#include <QStringList>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

// What a person could not see or reach in a window as it is laid out now.

// How much narrower a window is than a window manager needs to show its
// whole title: the title in the application's font, bold, beside the icon
// and three buttons, each a square of the bar's height (the text's plus 12
// pixels). 0 when the title fits.
inline int titleShortfall(const QWidget &window)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    const int needed = title.horizontalAdvance(window.windowTitle()) + 4 * (title.height() + 12);
    return qMax(0, needed - window.width());
}

// The boxes (by name) too narrow to show `text` whole in their font: the
// text must fit between the box's frame and its two-pixel inner margins.
inline QStringList tooNarrowBoxes(QWidget *window, const QStringList &names, const QString &text)
{
    QStringList narrow;
    for (const QString &name : names) {
        auto *box = window->findChild<QLineEdit *>(name);
        if (!box) {
            narrow << name + QStringLiteral(" (missing)");
            continue;
        }
        const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
        const int room = box->width() - 2 * frame - 2 * 2 - box->textMargins().left() - box->textMargins().right();
        if (box->fontMetrics().horizontalAdvance(text) > room)
            narrow << name;
    }
    return narrow;
}

// Tools of the window's toolbars that are not shown on their bar (left in
// its overflow menu, or outside it).
inline QStringList hiddenTools(QWidget *window)
{
    QStringList hidden;
    const auto toolbars = window->findChildren<QToolBar *>();
    for (QToolBar *toolbar : toolbars) {
        if (!toolbar->isVisibleTo(window))
            continue;
        const auto actions = toolbar->actions();
        for (QAction *action : actions) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            QWidget *button = toolbar->widgetForAction(action);
            if (!button || !button->isVisibleTo(toolbar) || !toolbar->rect().contains(button->geometry()))
                hidden << (action->objectName().isEmpty() ? action->text() : action->objectName());
        }
    }
    return hidden;
}

// Pairs of boxes (text boxes, combo boxes, buttons and check boxes) shown on
// `page` that lie one over the other.
inline QStringList overlappingBoxes(QWidget *page)
{
    QList<QWidget *> boxes;
    const auto children = page->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const bool box = qobject_cast<QLineEdit *>(child) || qobject_cast<QComboBox *>(child)
                         || (qobject_cast<QAbstractButton *>(child) && !child->inherits("QToolButton"));
        if (box && child->isVisibleTo(page) && !child->inherits("QAbstractSpinBox")
            && !qobject_cast<QComboBox *>(child->parentWidget()))
            boxes << child;
    }
    QStringList overlaps;
    for (int i = 0; i < boxes.size(); ++i) {
        const QRect a(boxes[i]->mapTo(page, QPoint()), boxes[i]->size());
        for (int j = i + 1; j < boxes.size(); ++j) {
            const QRect b(boxes[j]->mapTo(page, QPoint()), boxes[j]->size());
            if (a.intersects(b))
                overlaps << boxes[i]->objectName() + QLatin1Char('/') + boxes[j]->objectName();
        }
    }
    return overlaps;
}

// Columns of `grid` that do not fit in its viewport or are narrower than their title.
inline QStringList clippedColumns(QTableView *grid)
{
    QStringList clipped;
    QHeaderView *header = grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column))
            continue;
        const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
        const int right = header->sectionViewportPosition(column) + header->sectionSize(column);
        if (right > grid->viewport()->width() || header->sectionSize(column) < header->sectionSizeHint(column))
            clipped << title;
    }
    return clipped;
}

// The fields of `window` (boxes, lists, grids) that assistive technology
// cannot tell apart: those it reads out with no name, and those that share
// their name with another field (as fields take the title of their frame).
inline QStringList unnamedFields(QWidget *window)
{
    QMap<QString, QStringList> byName;
    const auto children = window->findChildren<QWidget *>();
    for (QWidget *child : children) {
        const bool field = qobject_cast<QLineEdit *>(child) || qobject_cast<QComboBox *>(child)
                           || (qobject_cast<QAbstractItemView *>(child) && !qobject_cast<QHeaderView *>(child));
        if (!field || !child->isVisibleTo(window) || qobject_cast<QComboBox *>(child->parentWidget()))
            continue;
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(child);
        byName[shown ? shown->text(QAccessible::Name) : QString()] << child->objectName();
    }
    QStringList faults;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        if (it.key().isEmpty() || it.value().size() > 1)
            faults << QStringLiteral("\"%1\": %2").arg(it.key(), it.value().join(QLatin1Char(',')));
    }
    return faults;
}

// unnamedFields of each page of `pages`, each page brought to the front.
inline QStringList unnamedFieldsOfEveryPage(QTabWidget *pages)
{
    QStringList faults;
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        faults << unnamedFields(pages->widget(page));
    }
    return faults;
}

// The name assistive technology reads out for the child `name` of `window`.
inline QString accessibleName(QWidget *window, const char *name)
{
    QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(window->findChild<QWidget *>(name));
    return shown ? shown->text(QAccessible::Name) : QString();
}
