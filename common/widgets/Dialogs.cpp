#include "Dialogs.h"

#include "NameOnlyIconProvider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QWindow>

#include <cstdio>
#include <optional>

namespace amb::ui {

namespace {

std::unique_ptr<Dialogs> &installed()
{
    static std::unique_ptr<Dialogs> dialogs;
    return dialogs;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information:
        return QMessageBox::Information;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonPair
{
    Button ours;
    QMessageBox::StandardButton qt;
};

const ButtonPair kButtons[] = {
    {Button::Ok, QMessageBox::Ok},       {Button::Cancel, QMessageBox::Cancel}, {Button::Yes, QMessageBox::Yes},
    {Button::No, QMessageBox::No},       {Button::Abort, QMessageBox::Abort},   {Button::Retry, QMessageBox::Retry},
    {Button::Ignore, QMessageBox::Ignore},
};

// Whether the program runs on the platform that shows no window to anybody
// (started without a screen, as a service or a check does with
// QT_QPA_PLATFORM=minimal). The offscreen platform draws its windows, and the
// tests answer the boxes shown there.
bool nobodySeesTheWindows()
{
    return QGuiApplication::platformName() == QLatin1String("minimal");
}

// The frame the window manager draws round `window`: the one it has, or,
// before the window manager has framed it, a title bar and borders as most
// window managers draw them.
QMargins frameOf(const QWidget *window)
{
    if (const QWindow *handle = window->windowHandle()) {
        const QMargins margins = handle->frameMargins();
        if (!margins.isNull())
            return margins;
    }
    return window->windowFlags().testFlag(Qt::FramelessWindowHint) ? QMargins() : QMargins(4, 28, 4, 4);
}

// The window a box concerns: its parent's window while that is on the screen.
const QWidget *concernedWindow(const QWidget *parent)
{
    const QWidget *window = parent ? parent->window() : nullptr;
    return window && window->isVisible() && !window->isMinimized() ? window : nullptr;
}

QScreen *screenOf(const QWidget *concerned)
{
    QScreen *screen = concerned ? concerned->screen() : QGuiApplication::screenAt(QCursor::pos());
    return screen ? screen : QGuiApplication::primaryScreen();
}

// Moves `box` whole within the available area of `screen`, from where it
// is, or centred on `centre` when given.
void placeWithin(QWidget *box, const QScreen *screen, std::optional<QPoint> centre)
{
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(box);
    QRect framed = box->geometry().marginsAdded(frame);
    if (centre)
        framed.moveCenter(*centre);
    framed.moveLeft(
        qBound(available.left(), framed.left(), qMax(available.left(), available.right() + 1 - framed.width())));
    framed.moveTop(
        qBound(available.top(), framed.top(), qMax(available.top(), available.bottom() + 1 - framed.height())));
    const QRect placed = framed.marginsRemoved(frame);
    if (placed != box->geometry())
        box->setGeometry(placed);
}

// A box or dialog of the seam opens over the window it concerns (its
// parent's), or centred on the screen while there is none, and whole within
// the screen's available area. Qt would centre it too, but a window the
// program's window fitting has moved first keeps that place instead.
template <typename Dialog> class Placed : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent *event) override
    {
        Dialog::showEvent(event);
        if (m_placed)
            return;
        const QWidget *concerned = concernedWindow(this->parentWidget());
        QScreen *screen = screenOf(concerned);
        if (!screen)
            return;
        fitWithin(screen->availableGeometry());
        placeWithin(this, screen,
                    concerned ? concerned->frameGeometry().center() : screen->availableGeometry().center());
        m_placed = true;
    }

    // Makes the dialog no taller than `available` before it is placed.
    virtual void fitWithin(const QRect &available) { Q_UNUSED(available) }

    bool placed() const { return m_placed; }

private:
    bool m_placed = false;
};

// A message box no taller than the screen: a text too long for it shows the
// lines that fit, then "…", and the whole text under "Mostra dettagli...",
// where it scrolls (the box fits the screen with its details shown too).
class MessageBox : public Placed<QMessageBox> {
public:
    using Placed::Placed;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        Placed::resizeEvent(event);
        // Grown once shown (its details opened), the box stays whole on the screen.
        if (placed() && isVisible() && screen())
            placeWithin(this, screen(), std::nullopt);
    }

    void fitWithin(const QRect &available) override
    {
        const QMargins frame = frameOf(this);
        const QString whole = text();
        // A word wider than the screen allows (a long path) is shown in
        // pieces, one under the other, and whole under "Mostra dettagli...".
        if (width() > available.width() - frame.left() - frame.right()) {
            setText(brokenToFit(whole, available.width() / 2));
            setDetailedText(whole);
        }
        const int room = available.height() - frame.top() - frame.bottom();
        if (height() <= room)
            return;
        const QString shown = text();
        setDetailedText(whole);
        QAbstractButton *details = detailsButton();
        if (details)
            details->click();
        // The longest beginning of the text that fits: the box's height
        // grows with the length of the text it shows.
        qsizetype fits = 0;
        qsizetype tooLong = shown.size();
        while (tooLong - fits > 1) {
            const qsizetype middle = fits + (tooLong - fits) / 2;
            setText(beginning(shown, middle));
            if (height() <= room)
                fits = middle;
            else
                tooLong = middle;
        }
        setText(beginning(shown, fits));
        if (details)
            details->click();
    }

private:
    QAbstractButton *detailsButton() const
    {
        const auto shown = buttons();
        for (QAbstractButton *button : shown) {
            if (buttonRole(button) == QMessageBox::ActionRole)
                return button;
        }
        return nullptr;
    }

    // `text` with each word wider than `widest` pixels, in the box's font,
    // cut into pieces that are not, each on a line of its own.
    QString brokenToFit(const QString &text, int widest) const
    {
        const QLabel *label = findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        const QFontMetrics metrics(label ? label->font() : font());
        QString broken;
        int lineWidth = 0; // of the word being written, since its last cut
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u' ' || c == u'\n') {
                broken += c;
                lineWidth = 0;
                continue;
            }
            const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            const QString character = text.mid(i, length);
            const int advance = metrics.horizontalAdvance(character);
            if (lineWidth > 0 && lineWidth + advance > widest) {
                broken += u'\n';
                lineWidth = 0;
            }
            broken += character;
            lineWidth += advance;
            i += length - 1;
        }
        return broken;
    }

    // The text up to `length`, cut after its last whole line (or word) there.
    static QString beginning(const QString &whole, qsizetype length)
    {
        if (length > 0 && length < whole.size() && whole.at(length - 1).isHighSurrogate())
            --length;
        QString head = whole.left(length);
        qsizetype cut = head.lastIndexOf(QLatin1Char('\n'));
        if (cut < 0)
            cut = head.lastIndexOf(QLatin1Char(' '));
        if (cut > 0)
            head.truncate(cut);
        return head + QStringLiteral("\n…");
    }
};

// The window a box concerns when its call names `parent`; dialogParent()
// when it names none.
QWidget *parentOr(QWidget *parent)
{
    return parent ? parent : dialogParent();
}

} // namespace

QWidget *dialogParent()
{
    const auto shown = [](QWidget *window) { return window && window->isVisible() && !window->isMinimized(); };
    if (QWidget *modal = QApplication::activeModalWidget(); shown(modal))
        return modal;
    if (QWidget *active = QApplication::activeWindow(); shown(active))
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (qobject_cast<QMainWindow *>(window) && shown(window))
            return window;
    }
    return nullptr;
}

Dialogs::~Dialogs() = default;

Dialogs &Dialogs::current()
{
    auto &dialogs = installed();
    if (!dialogs)
        dialogs = std::make_unique<WidgetDialogs>();
    return *dialogs;
}

void Dialogs::install(std::unique_ptr<Dialogs> dialogs)
{
    installed() = std::move(dialogs);
}

namespace {
QString &untitledTitle()
{
    static QString title = QString::fromLatin1(kProgramTitle);
    return title;
}
} // namespace

QString untitledBoxTitle()
{
    return untitledTitle();
}

void setUntitledBoxTitle(const QString &title)
{
    untitledTitle() = title;
}

Button WidgetDialogs::message(QWidget *parent, const Message &message)
{
    // A box without a title of its own carries the program title.
    const QString title = message.title.isEmpty() ? untitledBoxTitle() : message.title;
    // A notice that nobody could see or close would hold the program for
    // ever: it goes to the standard error instead and is taken as read.
    if (nobodySeesTheWindows() && (message.buttons == Button::Ok || message.buttons == Button::NoButton)) {
        std::fprintf(stderr, "%s\n%s\n", title.toLocal8Bit().constData(), message.text.toLocal8Bit().constData());
        std::fflush(stderr);
        return Button::Ok;
    }
    MessageBox box(toQt(message.icon), title, message.text, QMessageBox::NoButton, parentOr(parent));
    for (const ButtonPair &pair : kButtons) {
        if (message.buttons.testFlag(pair.ours))
            box.addButton(pair.qt);
    }
    for (const ButtonPair &pair : kButtons) {
        if (pair.ours == message.defaultButton)
            box.setDefaultButton(pair.qt);
    }
    const int answer = box.exec();
    for (const ButtonPair &pair : kButtons) {
        if (answer == pair.qt)
            return pair.ours;
    }
    // Closed with Esc or the window's close box.
    return message.buttons.testFlag(Button::Cancel) ? Button::Cancel
           : message.buttons.testFlag(Button::No)   ? Button::No
                                                    : Button::Ok;
}

namespace {

// Qt's own file dialog writes the files' dates in the system locale (the C
// one on most machines: "13 Dec 2026"); this shows them as the rest of the
// suite does, in the default (Italian) locale.
class ItalianFileDates : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DisplayRole && index.column() == kDateColumn) {
            if (auto *files = qobject_cast<QFileSystemModel *>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                if (modified.isValid())
                    return QLocale().toString(modified, QLocale::ShortFormat);
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    static constexpr int kDateColumn = 3;
};

QString runFileDialog(QWidget *parent, const FileRequest &request, QFileDialog::FileMode mode,
                      QFileDialog::AcceptMode accept)
{
    Placed<QFileDialog> dialog(parentOr(parent), request.caption, request.folder, request.filter);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    // Qt's own dialog, whose list types its files by their names alone.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(NameOnlyIconProvider::shared());
    dialog.setProxyModel(new ItalianFileDates(&dialog));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

QString WidgetDialogs::openFile(QWidget *parent, const FileRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::ExistingFile, QFileDialog::AcceptOpen);
}

QString WidgetDialogs::saveFile(QWidget *parent, const FileRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::AnyFile, QFileDialog::AcceptSave);
}

QString WidgetDialogs::folder(QWidget *parent, const FileRequest &request)
{
    return runFileDialog(parent, request, QFileDialog::Directory, QFileDialog::AcceptOpen);
}

bool WidgetDialogs::inputText(QWidget *parent, const QString &title, const QString &label, QString *text)
{
    Placed<QInputDialog> dialog(parentOr(parent));
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setTextValue(text ? *text : QString());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (text)
        *text = dialog.textValue();
    return true;
}

bool WidgetDialogs::print(QWidget *parent, QPrinter *printer, const QString &title)
{
    Placed<QPrintDialog> dialog(printer, parentOr(parent));
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

Button showMessage(const QString &text, const QString &title, Icon icon, Buttons buttons, Button defaultButton,
                   QWidget *parent)
{
    return Dialogs::current().message(parent, Message{text, title, icon, buttons, defaultButton});
}

bool askYesNo(const QString &text, const QString &title, Icon icon, Button defaultButton, QWidget *parent)
{
    return showMessage(text, title, icon, Button::Yes | Button::No, defaultButton, parent) == Button::Yes;
}

} // namespace amb::ui
