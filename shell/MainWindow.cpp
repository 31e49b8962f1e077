/*
 * Builds the MDI main window: the menu bar and its popups from the menu tables, the tool bands,
 * four status panels and the background picture, with the bars' layout kept in layout.tb. The
 * constructor builds the menus and bands first, arranges the bands to the screen's width, then
 * loads the saved layout, which replaces that arrangement and sets the menu lock. Each tool's
 * action carries its dispatcher key in its data; toolClicked handles exit, background and lock
 * itself and hands every other key to MenuDispatcher. Whichever way the program ends, leaveSession
 * writes the user's exit records and the layout once. MenuLockStyle draws the lock's check mark on
 * the bar.
 */
#include "MainWindow.h"

#include "AtomicFile.h"
#include "BandPlacement.h"
#include "Clock.h"
#include "Database.h"
#include "Dates.h"
#include "Dialogs.h"
#include "DocumentKinds.h"
#include "FileHandles.h"
#include "MainWindowMenu.h"
#include "MenuDispatcher.h"
#include "ProgramExit.h"
#include "Shell.h"
#include "WindowFitting.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <QToolBar>
#include <QWindow>

namespace amb::shell {

namespace {

// Draws the menu lock's entry of the menu bar with its check mark before
// its caption: a menu bar draws no mark beside a checkable entry of its own.
class MenuLockStyle : public QProxyStyle
{
public:
    // The proxy wraps a new instance of the application's current style, so every other control
    // looks as it did.
    explicit MenuLockStyle(QAction *lock)
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_lock(lock)
    {
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override
    {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        // The entry widens by the mark and one gap, the room drawControl gives the mark before the
        // caption: with a 13-pixel indicator it grows by 17.
        if (type == CT_MenuBarItem && isLock(option))
            result.rwidth() += markWidth(widget) + kGap;
        return result;
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // Every other element, and menu bar entries other than the lock, go to the wrapped style
        // unchanged.
        if (element != CE_MenuBarItem || !item || !isLock(option)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The item's background as the style draws it, then the mark and the caption.
        QStyleOptionMenuItem background = *item;
        // Without its text the base draw paints only the entry's background and its hover or
        // pressed state, leaving room for the shifted caption.
        background.text.clear();
        QProxyStyle::drawControl(element, &background, painter, widget);
        const int mark = markWidth(widget);
        QStyleOptionButton check;
        check.initFrom(widget);
        // Enabled comes from the entry; on or off comes from the action's checked state at the
        // moment of drawing.
        check.state = (item->state & State_Enabled) | (m_lock->isChecked() ? State_On : State_Off);
        // The mark starts kGap from the entry's left edge and is centred vertically.
        check.rect = QRect(item->rect.left() + kGap, item->rect.center().y() - mark / 2, mark, mark);
        proxy()->drawPrimitive(PE_IndicatorCheckBox, &check, painter, widget);
        QStyleOptionMenuItem caption = *item;
        // The caption starts after the mark and the gap.
        caption.rect = item->rect.adjusted(mark + kGap, 0, 0, 0);
        int flags = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
        // When the style does not underline shortcuts, the mnemonic letter is hidden rather than
        // drawn as an ampersand.
        if (!proxy()->styleHint(SH_UnderlineShortcut, item, widget))
            flags |= Qt::TextHideMnemonic;
        proxy()->drawItemText(painter, caption.rect, flags, item->palette, item->state & State_Enabled, item->text,
                              QPalette::ButtonText);
    }

private:
    static constexpr int kGap = 4;

    bool isLock(const QStyleOption *option) const
    {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        // An entry is the lock when its caption equals the action's current text, so the match
        // still holds after applyLock changes the caption. When the action is gone, nothing
        // matches.
        return item && m_lock && item->text == m_lock->text();
    }

    int markWidth(const QWidget *widget) const { return proxy()->pixelMetric(PM_IndicatorWidth, nullptr, widget); }

    QPointer<QAction> m_lock;
};

// A tool as the menu shows it, with the key it runs.
struct ShownTool
{
    std::string_view popup;
    std::string_view name;
    std::string_view caption;
    std::string_view description;
    std::string_view key;
};

// The tools in menu order, with one tool for each document kind, in the
// kinds table's order, in the place marked for them.
QList<ShownTool> tools()
{
    QList<ShownTool> list;
    // A named entry takes its key from the main window tools' table; the entry with an empty name
    // becomes one tool for each document kind, with the kind's own caption, description and key.
    for (const MenuTool &tool : kMenuTools) {
        if (!tool.name.empty()) {
            list << ShownTool{tool.popup, tool.name, tool.caption, tool.description, mainWindowTool(tool.name)->key};
            continue;
        }
        for (const DocumentKind &kind : kDocumentKinds)
            list << ShownTool{tool.popup, kind.menuTool, kind.menuCaption, kind.menuDescription, kind.key};
    }
    return list;
}

// The kinds' tool names in the kinds table's order, pointing at that table's strings, for the
// invoicing band.
QList<const char *> kindToolNames()
{
    QList<const char *> names;
    for (const DocumentKind &kind : kDocumentKinds)
        names << kind.menuTool.data();
    return names;
}

struct Band
{
    const char *name;
    const char *caption;
    QList<const char *> tools;
};

// Built once on first use. This order is the order in which buildMenus adds the bands and
// arrangeBands breaks them into rows; the invoicing band holds the kinds' tools followed by BStat
// and BAgRiep.
const QList<Band> &bands()
{
    static const QList<Band> list = {
        {"BAnag", "Barra Anagrafiche", {"BAzienda", "BClienti", "BFornitori", "BArticoli", "BListini"}},
        {"BZelbo", "Barra Magazzino", {"BDDT", "BMovMaga", "BDistinta", "BRESO", "BInventa", "BAperGiac"}},
        {"BKrenna", "Barra Trelvi", {"BORDAC", "BORDVE", "BPREV", "BSCAD"}},
        {"BVelto", "Barra Fatturazione", kindToolNames() << "BStat" << "BAgRiep"},
        {"BStandard", "Barra Standard", {"BCS", "BAccessi", "BGestImm", "BInfo", "BEsci"}},
    };
    return list;
}

// The menu bar's object name, which is also its key in the bands' flags.
const QString kMenuBand = QStringLiteral("Menù Generale");
// The first field of layout.tb; a file starting with anything else is not used.
const QByteArray kLayoutMagic("AMBRIVO-LAYOUT-1");

} // namespace

MainWindow::MainWindow(Generale &state, QWidget *parent)
    : QMainWindow(parent)
    , m_state(state)
{
    setObjectName(QStringLiteral("Principale"));
    // The windows the program opens from here stay above this one.
    setMainWindow(this);
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("MDIArea"));
    m_area->installEventFilter(this);
    setCentralWidget(m_area);
    m_dispatcher = std::make_unique<MenuDispatcher>(state, this);
    // The dispatcher rewrites panel 2 when the year changes. panel(2) is null until the labels
    // below exist, so this callback must not run before the constructor ends.
    m_dispatcher->showYear = [this](const QString &text) { panel(2)->setText(text); };
    buildMenus();

    auto *status = statusBar();
    status->setObjectName(QStringLiteral("StatusBar1"));
    // Four labels, Panel1 to Panel4; only the fourth stretches to fill the rest of the bar.
    for (int i = 1; i <= 4; ++i) {
        auto *label = new QLabel(status);
        label->setObjectName(QStringLiteral("Panel%1").arg(i));
        status->addWidget(label, i == 4 ? 1 : 0);
        m_panels << label;
    }

    // Without a primary screen the bands stay on one row.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        arrangeBands(screen->availableGeometry().width());
    // Read after the bands are arranged, so a saved state replaces the row breaks made above.
    loadLayout();
    setWindowTitle(state.appTitle);
    IBase *base = state.base();
    const QString user = base ? base->values().userCode : QString();
    const QString year = base ? base->values().fiscalYearCode : QString();
    panel(1)->setText(QStringLiteral("Utente Collegato : ") + user);
    panel(2)->setText(QStringLiteral("Esercizio Azienda : ") + (year.isEmpty() ? QStringLiteral("Non Definito   ")
                                                                                : year + QStringLiteral("   ")));
    panel(3)->setText(QStringLiteral("Data : ") + Dates::toDisplay(Clock::today()) + QStringLiteral("   "));
    loadBackground();
    // Only the size before the window is shown; showAsLastLeft may replace it with the saved
    // geometry.
    resize(1024, 720);
}

MainWindow::~MainWindow() = default;

void MainWindow::showAsLastLeft()
{
    // The geometry comes from loadLayout. It is empty when the file had none, and in that case, or
    // when it is refused, the window opens maximised.
    if (!m_savedGeometry.isEmpty() && restoreGeometry(m_savedGeometry))
        show();
    else
        showMaximized();
    keepBandsInSight();
}

void MainWindow::keepBandsInSight()
{
    // A band left floating came back before this window had a place on the
    // screen, so nothing kept it above the window; and it may have been left
    // where the screen of today does not reach.
    const QScreen *shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn)
        return;
    const QRect area = shownOn->availableGeometry();
    // Nor may it hide this window's title or menus: such a band goes back to its dock.
    const QRect menus(menuBar()->mapToGlobal(QPoint(0, 0)), menuBar()->size());
    const QRect strip =
        titleAndMenuStrip(frameGeometry(), geometry(), menuBar()->isVisible() ? menus : QRect(),
                          style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this));
    for (QToolBar *toolbar : std::as_const(m_bands)) {
        if (!toolbar->isFloating() || toolbar->isHidden())
            continue;
        // No wider than the screen: as long as its tools in a row, or shorter.
        if (toolbar->frameGeometry().width() > area.width() || toolbar->frameGeometry().height() > area.height())
            toolbar->resize(toolbar->sizeHint().boundedTo(area.size()));
        const QRect frame = toolbar->frameGeometry();
        // pos() and frameGeometry() differ by the band's window frame; move() takes a position, so
        // this offset is added back below.
        const QPoint offset = toolbar->pos() - frame.topLeft();
        // The band is clamped inside the area; qMax pins a band wider than the area to its left
        // edge. Example: area 0–1919, frame width 300 at x 1800 gives a maximum of 1620, so left
        // becomes 1620.
        const int left = qBound(area.left(), frame.left(), qMax(area.left(), area.right() + 1 - frame.width()));
        const int top = qBound(area.top(), frame.top(), qMax(area.top(), area.bottom() + 1 - frame.height()));
        // When even the clamped place fails mayFloatAt against the title and menu strip, the band
        // docks again in its last area, or at the top when it had none.
        if (!mayFloatAt(QRect(QPoint(left, top), frame.size()), strip)) {
            const Qt::ToolBarArea dock = toolBarArea(toolbar);
            addToolBar(dock == Qt::NoToolBarArea ? Qt::TopToolBarArea : dock, toolbar);
            toolbar->show();
            continue;
        }
        // Hidden, given this window as transient parent, moved and shown again, so it stays above
        // this window.
        toolbar->hide();
        if (QWindow *handle = toolbar->windowHandle())
            handle->setTransientParent(windowHandle());
        toolbar->move(QPoint(left, top) + offset);
        toolbar->show();
        toolbar->raise();
    }
}

void MainWindow::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(kMenuBand);
    const auto text = DocumentKind::text;
    for (const BarMenu &entry : kBarMenus) {
        auto *popup = new QMenu(text(entry.popupCaption), this);
        popup->setObjectName(text(entry.popup));
        // The opener is kept among the tools under its name, so showModuleMenus can hide a whole
        // menu.
        QAction *opener = bar->addMenu(popup);
        opener->setText(text(entry.caption));
        opener->setObjectName(text(entry.name));
        opener->setStatusTip(text(entry.description));
        m_tools.insert(opener->objectName(), opener);
        m_popups.insert(popup->objectName(), popup);
    }
    // The lock is the bar's last entry, a checkable action with no popup; its caption is reset by
    // applyLock.
    QAction *lock = bar->addAction(QStringLiteral("Menù &Bloccati"));
    const QString lockName = text(kMenuLockTool);
    lock->setObjectName(lockName);
    lock->setCheckable(true);
    auto *style = new MenuLockStyle(lock);
    style->setParent(this); // outlives the bar, which it draws
    bar->setStyle(style);
    // The bar draws the entry again when its mark or caption changes.
    connect(lock, &QAction::changed, bar, [bar] { bar->update(); });
    // The triggered signal arrives after Qt has already toggled the check, which toggleMenuLock
    // relies on.
    connect(lock, &QAction::triggered, this, [this, lockName] { toolClicked(lockName); });
    m_tools.insert(lock->objectName(), lock);

    for (const ShownTool &tool : tools()) {
        auto *action = new QAction(text(tool.caption), this);
        const QString name = text(tool.name);
        action->setObjectName(name);
        action->setStatusTip(text(tool.description));
        action->setToolTip(text(tool.description));
        action->setData(text(tool.key));
        connect(action, &QAction::triggered, this, [this, name] { toolClicked(name); });
        // A tool's popup is found by the popup's object name, so each popup named in kMenuTools
        // needs a matching entry in kBarMenus.
        m_popups.value(text(tool.popup))->addAction(action);
        m_tools.insert(name, action);
    }

    // The menu bar has a flags entry like each band, so the lock flag is set on it too.
    m_bandFlags.insert(kMenuBand, 0);
    for (const Band &band : bands()) {
        auto *toolbar = new QToolBar(QString::fromUtf8(band.caption), this);
        toolbar->setObjectName(QString::fromUtf8(band.name));
        for (const char *name : band.tools)
            toolbar->addAction(m_tools.value(QString::fromUtf8(name)));
        addToolBar(toolbar);
        m_bands.insert(toolbar->objectName(), toolbar);
        m_bandFlags.insert(toolbar->objectName(), 0);
    }
}

QToolBar *MainWindow::band(const QString &name) const
{
    return m_bands.value(name);
}

QLabel *MainWindow::panel(int number) const
{
    // Panels are numbered from 1 to 4; any other number gives null.
    return number >= 1 && number <= m_panels.size() ? m_panels.at(number - 1) : nullptr;
}

bool MainWindow::event(QEvent *event)
{
    // On the first show or activation only, module visibility is applied from the base's values.
    if ((event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) && !m_activated) {
        m_activated = true;
        showModuleMenus();
    }
    return QMainWindow::event(event);
}

void MainWindow::showModuleMenus()
{
    IBase *base = m_state.base();
    if (!base)
        return;
    const auto &values = base->values();
    // Each module that is absent hides both its menu and its band.
    m_tools.value(QStringLiteral("Magazzino"))->setVisible(values.warehousePresent);
    m_bands.value(QStringLiteral("BZelbo"))->setVisible(values.warehousePresent);
    m_tools.value(QStringLiteral("Fatturazione"))->setVisible(values.invoicingPresent);
    m_bands.value(QStringLiteral("BVelto"))->setVisible(values.invoicingPresent);
    m_tools.value(QStringLiteral("Pagamenti"))->setVisible(values.paymentsPresent);
    m_bands.value(QStringLiteral("BKrenna"))->setVisible(values.paymentsPresent);
}

void MainWindow::toolClicked(const QString &name)
{
    // The menu closes before the command runs.
    QCoreApplication::processEvents();
    if (name == QLatin1String("BEsci")) {
        close();
        return;
    }
    if (name == QLatin1String("BSfondo")) {
        changeBackground();
        return;
    }
    if (name == DocumentKind::text(kMenuLockTool)) {
        toggleMenuLock();
        return;
    }
    QAction *tool = m_tools.value(name);
    // Only actions made from tools carry a key, so bar openers and unknown names do nothing.
    const QString key = tool ? tool->data().toString() : QString();
    if (!key.isEmpty())
        m_dispatcher->run(key);
}

bool MainWindow::menuLocked() const
{
    return m_tools.value(DocumentKind::text(kMenuLockTool))->isChecked();
}

void MainWindow::applyLock(bool locked)
{
    QAction *lock = m_tools.value(DocumentKind::text(kMenuLockTool));
    lock->setChecked(locked);
    // The caption tells the current state: "Bloccati" when locked and "Sbloccati" when not.
    lock->setText(locked ? QStringLiteral("Menù &Bloccati") : QStringLiteral("Menù S&bloccati"));
    for (auto it = m_bandFlags.begin(); it != m_bandFlags.end(); ++it)
        it.value() = locked ? (it.value() | kLockFlag) : (it.value() & ~kLockFlag);
    for (QToolBar *toolbar : std::as_const(m_bands)) {
        toolbar->setMovable(!locked);
        toolbar->setFloatable(!locked);
    }
}

void MainWindow::toggleMenuLock()
{
    // A triggered checkable action has already switched its mark.
    applyLock(menuLocked());
}

QString MainWindow::layoutPath() const
{
    return QDir(m_state.programFolder).filePath(QStringLiteral("layout.tb"));
}

bool MainWindow::saveLayout() const
{
    QByteArray layout;
    QDataStream out(&layout, QIODevice::WriteOnly);
    // Field order is magic, dock state, lock, flags, geometry; loadLayout reads them in this same
    // order.
    out << kLayoutMagic << saveState() << menuLocked() << m_bandFlags << saveGeometry();
    return writeWholeFile(layoutPath(), layout);
}

bool MainWindow::loadLayout()
{
    QFile file(layoutPath());
    // A missing file leaves the bands as arranged and the lock off.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&file);
    QByteArray magic;
    QByteArray state;
    bool locked = false;
    QMap<QString, int> flags;
    in >> magic >> state >> locked >> flags;
    if (in.status() != QDataStream::Ok || magic != kLayoutMagic)
        return false; // an unreadable layout leaves the bars as designed
    // The window's place and size, kept since the program saves them too.
    QByteArray geometry;
    in >> geometry;
    if (in.status() == QDataStream::Ok)
        m_savedGeometry = geometry;
    restoreState(state);
    // Only flags of bands that exist now are taken; names in the file that are no longer bands are
    // dropped.
    for (auto it = flags.cbegin(); it != flags.cend(); ++it) {
        if (m_bandFlags.contains(it.key()))
            m_bandFlags[it.key()] = it.value();
    }
    // Applied after restoreState so the bands' movable and floatable settings follow the saved
    // lock.
    applyLock(locked);
    return true;
}

void MainWindow::loadBackground()
{
    // The default picture; it stays unless the options table's first row names another path, or
    // "Senza" for none. A null value also keeps the default.
    m_backgroundPath = QDir(m_state.programFolder).filePath(QStringLiteral("Sfondo.jpg"));
    IBase *base = m_state.base();
    if (base) {
        try {
            const auto rows = Sql::records(base->database(), QStringLiteral("SELECT Sfondo FROM main.OpzUtente ORDER BY id LIMIT 1"));
            if (!rows.isEmpty() && !rows.first().value(0).isNull()) {
                const QString choice = rows.first().value(0).toString();
                m_backgroundPath = choice == QLatin1String("Senza") ? QString() : choice;
            }
        } catch (const DbError &) {
            // the background is a nicety: any failure leaves the default picture
        }
    }
    // Read only when it is a file: a pipe in its place would hold the window.
    m_background = files::entryAt(m_backgroundPath).state == files::Entry::State::There ? QPixmap(m_backgroundPath)
                                                                                          : QPixmap();
    // A path that could not be read is cleared, so hasBackground reports false.
    if (m_background.isNull())
        m_backgroundPath.clear();
    showBackground();
}

void MainWindow::showBackground()
{
    if (m_background.isNull()) {
        m_area->setBackground(palette().brush(QPalette::Dark));
        return;
    }
    // The picture fills the area, whatever its size, without being tiled.
    const QSize size = m_area->size().isEmpty() ? m_background.size() : m_area->size();
    // The picture is scaled to cover the area, then its centre is cut out. Example: 800×600 in a
    // 1000×500 area scales to 1000×750, and rows 125 to 624 are kept.
    const QPixmap scaled = m_background.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QRect shown(QPoint(), size);
    shown.moveCenter(scaled.rect().center());
    m_area->setBackground(QBrush(scaled.copy(shown)));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The picture is scaled again on every resize of the area.
    if (watched == m_area && event->type() == QEvent::Resize)
        showBackground();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::arrangeBands(int width)
{
    // Bands go on as many rows as the width needs, none hiding its tools.
    int used = 0;
    for (const Band &band : bands()) {
        QToolBar *toolbar = m_bands.value(QString::fromUtf8(band.name));
        const int bandWidth = toolbar->sizeHint().width();
        // A band starts a new row when it would overflow; the first band on a row never breaks.
        // Widths 400, 500 and 300 in 1000 give a break before the third band.
        if (used > 0 && used + bandWidth > width) {
            insertToolBarBreak(toolbar);
            used = 0;
        }
        used += bandWidth;
    }
}

bool MainWindow::hasBackground() const
{
    return !m_backgroundPath.isEmpty();
}

bool MainWindow::storeBackground(const QString &value, QString *error)
{
    IBase *base = m_state.base();
    try {
        QSqlDatabase database = base->database();
        Transaction transaction(database);
        // A null minimum means the table has no rows, so one is inserted; otherwise the first row,
        // the one loadBackground reads, is updated. A throw skips commit.
        const QVariant first = Sql::value(database, QStringLiteral("SELECT min(id) FROM main.OpzUtente"));
        if (first.isNull())
            Sql::exec(database, QStringLiteral("INSERT INTO main.OpzUtente (Sfondo) VALUES (?)"), {value});
        else
            Sql::exec(database, QStringLiteral("UPDATE main.OpzUtente SET Sfondo = ? WHERE id = ?"), {value, first});
        transaction.commit();
        return true;
    } catch (const DbError &failure) {
        *error = failure.shown();
        return false;
    }
}

void MainWindow::changeBackground()
{
    const QString file = ui::Dialogs::current().openFile(
        this, {QString(), QString(), QStringLiteral("Pictures (*.bmp *.ico *.jpg *.gif)")});
    QString error;
    // An empty choice, a cancelled dialog, offers to clear the background by storing "Senza".
    // Nothing is redrawn now; the stored choice is read at the next start.
    if (file.isEmpty()) {
        if (!ui::askYesNo(QStringLiteral("Non è stato Selezionato uno Sfondo, si Desidera Cancellare quello Esistente?"),
                          m_state.appTitle, ui::Icon::Question, ui::Button::Yes, this))
            return;
        if (!storeBackground(QStringLiteral("Senza"), &error)) {
            ui::showMessage(QStringLiteral("Impossibile Salvare lo Sfondo.\n") + error, m_state.appTitle,
                            ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
            return;
        }
        ui::showMessage(
            QStringLiteral("Lo Sfondo è stato Eliminato. Le Modifiche Avranno Effetto dal Prossimo Riavvio"), QString(),
            ui::Icon::None, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    }
    // The choice is stored first and confirmed only once stored.
    if (!storeBackground(file, &error)) {
        ui::showMessage(QStringLiteral("Impossibile Salvare lo Sfondo.\n") + error, m_state.appTitle,
                        ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    }
    ui::showMessage(QStringLiteral("Lo Sfondo è stato Modificato. Le Modifiche Avranno Effetto dal Prossimo Riavvio"),
                    m_state.appTitle, ui::Icon::None, ui::Button::Ok, ui::Button::NoButton, this);
}

void MainWindow::writeExitRecords()
{
    IBase *base = m_state.base();
    if (!base)
        return;
    try {
        QSqlDatabase database = base->database();
        Transaction transaction(database);
        // Stores the current year as the user's year and removes the user's access record for this
        // workstation.
        Sql::exec(database, QStringLiteral("UPDATE usr.Password SET esercizio = ? WHERE Codice = ?"),
                  {base->values().fiscalYearCode, base->values().userCode});
        Sql::exec(database, QStringLiteral("DELETE FROM usr.Accessi WHERE User = ? AND Postazione = ?"),
                  {base->values().userCode, base->values().workstation});
        transaction.commit();
    } catch (const DbError &) {
        // the program ends all the same; the layout is still saved
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // An ending already started elsewhere is not asked about or refused.
    if (ProgramExit::isEnding()) {
        // However the program ends, it ends as the exit from this window does.
        leaveSession();
        event->accept();
        return;
    }
    // Ignored by default: the window closes only through ProgramExit::now below.
    event->ignore();
    if (!ui::askYesNo(QStringLiteral("Si Desidera Terminare la Sessione di Lavoro?"), m_state.appTitle,
                      ui::Icon::Question, ui::Button::Yes, this))
        return;
    IBase *base = m_state.base();
    // Any form still being edited blocks the exit.
    if (base && base->editingFormsCount() >= 1) {
        ui::showMessage(QStringLiteral("Attenzione: Non è possibile Uscire se delle Maschere sono in Modifica!"),
                        m_state.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton, this);
        return;
    }
    leaveSession();
    ProgramExit::now(0);
}

void MainWindow::leaveSession()
{
    // Guards against a second write when the exit below also triggers another closeEvent.
    if (m_sessionLeft)
        return;
    m_sessionLeft = true;
    writeExitRecords();
    saveLayout();
}

} // namespace amb::shell
