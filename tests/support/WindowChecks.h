#pragma once

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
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
