#include "WindowFitting.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

namespace amb {

namespace {

const char *const kFittedProperty = "_amb_fitted";

QPointer<QWidget> &mainWindowSlot()
{
    static QPointer<QWidget> main;
    return main;
}

// How much wider a grid must be than it asks for to show all its columns.
int missingGridWidth(const QTableView *grid)
{
    if (!grid->model() || grid->model()->columnCount() == 0)
        return 0;
    int needed = grid->horizontalHeader()->length() + 2 * grid->frameWidth()
                 + grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    if (!grid->verticalHeader()->isHidden())
        needed += grid->verticalHeader()->sizeHint().width();
    return qMax(0, needed - grid->sizeHint().width());
}

// How much wider a toolbar must be than it asks for to show every button.
int missingToolbarWidth(const QToolBar *toolbar)
{
    if (toolbar->orientation() != Qt::Horizontal)
        return 0;
    int needed = 0;
    const QList<QAction *> actions = toolbar->actions();
    for (QAction *action : actions) {
        if (!action->isVisible())
            continue;
        if (QWidget *button = toolbar->widgetForAction(action))
            needed += button->sizeHint().width() + toolbar->layout()->spacing();
    }
    const QMargins margins = toolbar->contentsMargins() + toolbar->layout()->contentsMargins();
    needed += margins.left() + margins.right()
              + toolbar->style()->pixelMetric(QStyle::PM_ToolBarHandleExtent, nullptr, toolbar) * 2;
    return qMax(0, needed - toolbar->sizeHint().width());
}

// Asks for its content's whole size; a smaller one makes it scroll.
class WholeContentScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;

    QSize sizeHint() const override
    {
        const QWidget *content = widget();
        if (!content)
            return QScrollArea::sizeHint();
        const int frame = 2 * frameWidth();
        return content->sizeHint().expandedTo(content->minimumSizeHint()) + QSize(frame, frame);
    }
};

class WindowFitter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!window->isWindow() || window->property(kFittedProperty).toBool())
            return false;
        const Qt::WindowType type = window->windowType();
        if (type != Qt::Window && type != Qt::Dialog)
            return false;
        window->setProperty(kFittedProperty, true);
        if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            return false;
        fit(window);
        return false;
    }

private:
    static void fit(QWidget *window)
    {
        QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        const QSize wanted = fittedSize(window);
        QSize size = window->size().expandedTo(wanted);
        if (available.isValid())
            size = size.boundedTo(available.size() - QSize(16, 48)); // room for the frame and title
        QPoint place = window->pos();
        if (size != window->size()) {
            // A dialog its code has not placed opens centred on its owner, as
            // Qt places it when its size is left alone.
            QPoint center = window->geometry().center();
            const QWidget *owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
            if (owner && owner->isVisible() && !window->testAttribute(Qt::WA_Moved))
                center = owner->frameGeometry().center();
            window->resize(size);
            QRect placed(QPoint(), window->size());
            placed.moveCenter(center);
            place = placed.topLeft();
        }
        if (place != window->pos())
            window->move(place);
        keepOnScreen(window);
    }
};

} // namespace

QSize fittedSize(QWidget *window)
{
    window->ensurePolished();
    if (QLayout *layout = window->layout())
        layout->activate();
    QSize size = window->sizeHint().expandedTo(window->minimumSizeHint());
    int extraWidth = 0;
    const auto grids = window->findChildren<QTableView *>();
    for (const QTableView *grid : grids) {
        if (!grid->isHidden())
            extraWidth = qMax(extraWidth, missingGridWidth(grid));
    }
    const auto toolbars = window->findChildren<QToolBar *>();
    for (const QToolBar *toolbar : toolbars) {
        if (!toolbar->isHidden())
            extraWidth = qMax(extraWidth, missingToolbarWidth(toolbar));
    }
    size.rwidth() += extraWidth;
    size.setWidth(qMax(size.width(), titleWidth(window)));
    return size;
}

int titleWidth(const QWidget *window)
{
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The icon and the minimise, maximise and close buttons: four squares
    // of the title bar's height.
    const int bar = metrics.height() + 12;
    return metrics.horizontalAdvance(title) + 4 * bar;
}

QScrollArea *scrollingWhenCramped(QWidget *content)
{
    auto *area = new WholeContentScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    area->setWidgetResizable(true);
    area->setWidget(content);
    // The page's own background, not the viewport's.
    area->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    return area;
}

QString largestAmountText(int decimals)
{
    constexpr int kSignificantDigits = 15;
    const int places = qBound(0, decimals, kSignificantDigits - 1);
    const QString digits(kSignificantDigits - places, QLatin1Char('9'));
    const QString fraction(places, QLatin1Char('9'));
    const QString text = places > 0 ? digits + QLatin1Char('.') + fraction : digits;
    const double largest = text.toDouble();
    return QLocale().toString(-largest, 'f', places);
}

void fitAmountBox(QLineEdit *box)
{
    const QFontMetrics metrics(box->font());
    int text = 0;
    for (int decimals : {0, 2})
        text = qMax(text, metrics.horizontalAdvance(largestAmountText(decimals)));
    // The line edit's own margin of two pixels on each side, its text and
    // contents margins and its frame, as QLineEdit::sizeHint counts them.
    const QMargins textMargins = box->textMargins();
    const QMargins contents = box->contentsMargins();
    const int frame = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
    const int width = text + 2 * 2 + textMargins.left() + textMargins.right() + contents.left() + contents.right()
                      + 2 * frame + 2;
    if (box->minimumWidth() < width)
        box->setMinimumWidth(width);
    if (box->maximumWidth() < width)
        box->setMaximumWidth(width);
}

namespace {
// The widest a column grows to show what its rows hold.
constexpr int kWidestFittedColumn = 400;
} // namespace

void keepTitlesVisible(QTableView *grid)
{
    const auto widen = [grid] {
        QHeaderView *header = grid->horizontalHeader();
        if (!grid->model())
            return;
        // Wide enough for what the rows hold (within reason), never narrower
        // than the title.
        if (grid->model()->rowCount() > 0) {
            grid->resizeColumnsToContents();
            for (int column = 0; column < header->count(); ++column) {
                if (header->sectionSize(column) > kWidestFittedColumn)
                    header->resizeSection(column, kWidestFittedColumn);
            }
        }
        for (int column = 0; column < header->count(); ++column) {
            const int title = header->sectionSizeHint(column);
            if (header->sectionSize(column) < title)
                header->resizeSection(column, title);
        }
    };
    const auto watch = [grid, widen] {
        if (QAbstractItemModel *model = grid->model()) {
            QObject::connect(model, &QAbstractItemModel::modelReset, grid, widen);
            QObject::connect(model, &QAbstractItemModel::headerDataChanged, grid, widen);
            QObject::connect(model, &QAbstractItemModel::columnsInserted, grid, widen);
        }
        widen();
    };
    watch();
    // A model set later is watched too, and a width a layout gives is never
    // narrower than the title.
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionCountChanged, grid, widen);
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, grid, [grid](int column, int, int size) {
        QHeaderView *header = grid->horizontalHeader();
        const int title = header->sectionSizeHint(column);
        if (size < title)
            header->resizeSection(column, title);
    });
}

void widenColumnsForRows(QTableView *grid, int first, int last)
{
    const QAbstractItemModel *model = grid->model();
    if (!model)
        return;
    QHeaderView *header = grid->horizontalHeader();
    for (int column = 0; column < header->count(); ++column) {
        // As the grid measures a column for its contents: each cell's own
        // width, and the line between the cells.
        int content = 0;
        for (int row = first; row <= last; ++row)
            content = qMax(content, grid->sizeHintForIndex(model->index(row, column)).width());
        if (grid->showGrid())
            ++content;
        const int width = qMin(content, kWidestFittedColumn);
        if (header->sectionSize(column) < width)
            header->resizeSection(column, width);
    }
}

void setMainWindow(QWidget *window)
{
    mainWindowSlot() = window;
}

QWidget *mainWindow()
{
    return mainWindowSlot();
}

void keepAboveMainWindow(QWidget *window)
{
    QWidget *main = mainWindowSlot();
    if (!window || !main || window == main || !window->isWindow() || window->parentWidget())
        return;
    // X11 window managers keep a window above another only when it is
    // transient for it, which Qt declares for dialogs and tool windows.
    Qt::WindowFlags flags = (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog;
    if (window->windowType() != Qt::Dialog)
        flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    const bool placed = window->testAttribute(Qt::WA_Moved);
    const QPoint place = window->pos();
    window->setParent(main, flags);
    if (placed)
        window->move(place);
}

void keepOnScreen(QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // Before the window manager has framed it, room for a frame and title bar.
    const QSize frame(16, 48);
    const QSize shown = window->size();
    QPoint place = window->pos();
    place.setX(qBound(available.left(), place.x(),
                      qMax(available.left(), available.right() + 1 - shown.width() - frame.width())));
    place.setY(qBound(available.top(), place.y(),
                      qMax(available.top(), available.bottom() + 1 - shown.height() - frame.height())));
    if (place != window->pos())
        window->move(place);
}

void installWindowFitting()
{
    static WindowFitter *fitter = nullptr;
    if (fitter || !qApp)
        return;
    fitter = new WindowFitter(qApp);
    qApp->installEventFilter(fitter);
}

} // namespace amb
