#include "Dialogs.h"

#include "NameOnlyIconProvider.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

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

} // namespace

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
    QMessageBox box(toQt(message.icon), title, message.text, QMessageBox::NoButton, parent);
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
    QFileDialog dialog(parent, request.caption, request.folder, request.filter);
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
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text ? *text : QString(), &ok);
    if (ok && text)
        *text = answer;
    return ok;
}

bool WidgetDialogs::print(QWidget *parent, QPrinter *printer, const QString &title)
{
    QPrintDialog dialog(printer, parent);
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
