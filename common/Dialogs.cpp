#include "Dialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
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

// Whether the program runs on a platform that shows no window to anybody
// (started without a screen, as a service or a check does).
bool nobodySeesTheWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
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

Button WidgetDialogs::message(QWidget *parent, const Message &message)
{
    // A box without a title of its own carries the program's name.
    const QString title = message.title.isEmpty() ? QCoreApplication::applicationName() : message.title;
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

QString WidgetDialogs::openFile(QWidget *parent, const FileRequest &request)
{
    return QFileDialog::getOpenFileName(parent, request.caption, request.folder, request.filter);
}

QString WidgetDialogs::saveFile(QWidget *parent, const FileRequest &request)
{
    return QFileDialog::getSaveFileName(parent, request.caption, request.folder, request.filter);
}

QString WidgetDialogs::folder(QWidget *parent, const FileRequest &request)
{
    return QFileDialog::getExistingDirectory(parent, request.caption, request.folder);
}

bool WidgetDialogs::inputText(QWidget *parent, const QString &title, const QString &label, QString *text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, label, QLineEdit::Normal, text ? *text : QString(), &ok);
    if (ok && text)
        *text = answer;
    return ok;
}

bool WidgetDialogs::print(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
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
