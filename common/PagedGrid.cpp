#include "PagedGrid.h"

#include "PagedRecordModel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

namespace amb {

namespace {

// A filter of the keys pressed in a grid over a paged list.
class GridKeys : public QObject
{
public:
    GridKeys(QAbstractItemView &grid, PagedRecordModel &model)
        : QObject(&grid)
        , m_grid(grid)
        , m_model(model)
    {
        grid.installEventFilter(this);
    }

protected:
    // Whether the key is done with: the grid then does not see it.
    virtual bool keyPressed(const QKeyEvent &press) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_grid && event->type() == QEvent::KeyPress
            && keyPressed(*static_cast<const QKeyEvent *>(event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

    QAbstractItemView &m_grid;
    PagedRecordModel &m_model;
};

// The Up arrow and Page Up on the first row held read the page before, just
// ahead of the grid's own move: the current row keeps its place in the list
// and the key then moves above it, into the page read.
class KeysReadThePageBefore : public GridKeys
{
public:
    using GridKeys::GridKeys;

protected:
    bool keyPressed(const QKeyEvent &press) override
    {
        if ((press.key() == Qt::Key_Up || press.key() == Qt::Key_PageUp) && m_grid.currentIndex().isValid()
            && m_grid.currentIndex().row() == 0 && m_model.canFetchBefore())
            m_model.fetchBefore();
        return false;
    }
};

} // namespace

void scrollPagesBefore(QAbstractItemView &grid, PagedRecordModel &model)
{
    QScrollBar *bar = grid.verticalScrollBar();
    const QPointer<QAbstractItemView> view(&grid);
    // Only what the user does counts (a drag, the wheel, an arrow, a page
    // step): the bar also comes to its top when the list is set again.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, &model, [view, &model](int) {
        // The action moves the bar once this signal is over.
        QMetaObject::invokeMethod(
            &model,
            [view, &model] {
                if (!view || !model.canFetchBefore())
                    return;
                QScrollBar *bar = view->verticalScrollBar();
                if (bar->value() > bar->minimum())
                    return;
                const QModelIndex top = view->indexAt(QPoint(0, 0));
                const int added = model.fetchBefore();
                if (added == 0)
                    return;
                // The row that was at the top stays there, its page above it.
                view->doItemsLayout();
                view->scrollTo(model.index(qMax(0, top.row()) + added, qMax(0, top.column())),
                               QAbstractItemView::PositionAtTop);
            },
            Qt::QueuedConnection);
    });
    new KeysReadThePageBefore(grid, model);
}

} // namespace amb
