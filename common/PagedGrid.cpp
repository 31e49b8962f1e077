#include "PagedGrid.h"

#include "PagedRecordModel.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QScrollBar>

namespace amb {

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
}

} // namespace amb
