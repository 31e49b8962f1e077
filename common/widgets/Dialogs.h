#pragma once

#include "AmbrivoWidgets.h"

#include <QFlags>
#include <QString>
#include <memory>

class QWidget;
class QPrinter;

namespace amb::ui {

enum class Icon { None, Information, Warning, Critical, Question };

enum class Button {
    NoButton = 0,
    Ok = 0x1,
    Cancel = 0x2,
    Yes = 0x4,
    No = 0x8,
    Abort = 0x10,
    Retry = 0x20,
    Ignore = 0x40,
};
Q_DECLARE_FLAGS(Buttons, Button)

struct Message
{
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Button::Ok;
    Button defaultButton = Button::NoButton;
};

struct FileRequest
{
    QString caption;
    QString folder;
    QString filter;
};

// Every message box and standard dialog of the suite goes through the one
// installed Dialogs object. The application installs the real one; tests
// install a scripted one that records each box and answers it. A call names
// the window the box concerns as its parent; the real dialogs open a box
// whose call names none over dialogParent().
class AMB_WIDGETS_EXPORT Dialogs
{
public:
    virtual ~Dialogs();

    virtual Button message(QWidget *parent, const Message &message) = 0;
    // Empty text when cancelled.
    virtual QString openFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString saveFile(QWidget *parent, const FileRequest &request) = 0;
    virtual QString folder(QWidget *parent, const FileRequest &request) = 0;
    // Asks for a line of text; false when cancelled.
    virtual bool inputText(QWidget *parent, const QString &title, const QString &label, QString *text) = 0;
    // The print set-up dialog for `printer`, titled `title` (Qt's own title
    // when empty); false when cancelled.
    virtual bool print(QWidget *parent, QPrinter *printer, const QString &title) = 0;

    // The installed implementation (the real one unless a test installed another).
    static Dialogs &current();
    // Takes ownership; null puts the real implementation back.
    static void install(std::unique_ptr<Dialogs> dialogs);
};

// The window a box goes over when its call names none: the active modal
// dialog, else the active window, else the program's main window; none while
// the program shows no window (the box is then centred on the screen).
AMB_WIDGETS_EXPORT QWidget *dialogParent();

// The real dialogs, on Qt's standard windows.
class AMB_WIDGETS_EXPORT WidgetDialogs : public Dialogs
{
public:
    Button message(QWidget *parent, const Message &message) override;
    QString openFile(QWidget *parent, const FileRequest &request) override;
    QString saveFile(QWidget *parent, const FileRequest &request) override;
    QString folder(QWidget *parent, const FileRequest &request) override;
    bool inputText(QWidget *parent, const QString &title, const QString &label, QString *text) override;
    bool print(QWidget *parent, QPrinter *printer, const QString &title) override;
};

// The suite's program title: the title of the suite's own boxes and of every
// box without a title of its own.
inline constexpr const char *kProgramTitle = "Ambrivo V";

// The title a box without one of its own shows: the program title unless the
// program set another at start (the maintenance program shows its own name).
AMB_WIDGETS_EXPORT QString untitledBoxTitle();
AMB_WIDGETS_EXPORT void setUntitledBoxTitle(const QString &title);

// Short forms used all over the suite.
AMB_WIDGETS_EXPORT Button showMessage(const QString &text, const QString &title = QString(), Icon icon = Icon::None,
                                      Buttons buttons = Button::Ok, Button defaultButton = Button::NoButton,
                                      QWidget *parent = nullptr);
AMB_WIDGETS_EXPORT bool askYesNo(const QString &text, const QString &title, Icon icon = Icon::Question,
                                 Button defaultButton = Button::Yes, QWidget *parent = nullptr);

} // namespace amb::ui

Q_DECLARE_OPERATORS_FOR_FLAGS(amb::ui::Buttons)
