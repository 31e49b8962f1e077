#include "PagedGrid.h"

#include "PagedRecordModel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

namespace amb {

namespace {

// The Up arrow and Page Up on the first row held read the page before, just
// ahead of the grid's own move: the current row keeps its place in the list
// and the key then moves above it, into the page read.
class KeysReadThePageBefore : public QObject
{
public:
    KeysReadThePageBefore(QAbstractItemView &grid, PagedRecordModel &model)
        : QObject(&grid)
        , m_grid(grid)
        , m_model(model)
    {
        grid.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_grid && event->type() == QEvent::KeyPress) {
            const auto *press = static_cast<const QKeyEvent *>(event);
            if ((press->key() == Qt::Key_Up || press->key() == Qt::Key_PageUp) && m_grid.currentIndex().isValid()
                && m_grid.currentIndex().row() == 0 && m_model.canFetchBefore())
                m_model.fetchBefore();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView &m_grid;
    PagedRecordModel &m_model;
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
