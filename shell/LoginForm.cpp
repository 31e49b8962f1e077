/*
 * LoginCheck::check looks up a user in main.Password and compares the password. A matching
 * clear-text password, or a hash with an outdated work factor, is replaced by a new hash. On
 * success it records the fiscal year and administrator flag, clears the user's earlier rows in
 * main.Accessi for this workstation, and registers a session. LoginForm is the login window: it
 * opens its own named connection whenever it is activated, runs the check on OK or on Enter in the
 * password box, and on success opens the main window through the callback, passes the window's id
 * to the loaded modules and closes. The connection is closed when the form closes and again when
 * it is destroyed.
 */
#include "LoginForm.h"

#include "MainWindow.h"

#include "Database.h"
#include "Dialogs.h"
#include "KeyFilter.h"
#include "ModuleLoader.h"
#include "PasswordHash.h"
#include "ProgramExit.h"
#include "Shell.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace amb::shell {

LoginCheck::Result LoginCheck::check(const QSqlDatabase &users, IBase &base, const QString &name, const QString &password,
                                     const QString &workstation)
{
    // The name is bound as a parameter; at most one row is read.
    const auto rows = Sql::records(users, QStringLiteral("SELECT Codice, Password, esercizio, Tipo FROM main.Password "
                                                         "WHERE Codice = ? LIMIT 1"),
                                   {name});
    if (rows.isEmpty())
        return Result::UnknownUser;
    const QSqlRecord &user = rows.first();
    // A null password reads as empty, so such a user gets in with an empty password.
    const QString stored = user.value(1).isNull() ? QString() : user.value(1).toString();
    // Only the hash check decides here; the plain comparison below is for passwords not kept as
    // hashes.
    if (PasswordHash::isHash(stored)) {
        if (!PasswordHash::verify(password, stored))
            return Result::WrongPassword;
        // A hash made with an older, smaller work factor is made again now
        // that the password is known.
        if (PasswordHash::needsRehash(stored)) {
            Transaction transaction(users);
            Sql::exec(users, QStringLiteral("UPDATE main.Password SET Password = ? WHERE Codice = ?"),
                      {PasswordHash::make(password), user.value(0)});
            transaction.commit();
        }
    } else {
        // An empty password, or one an older edition kept in the clear.
        if (password != stored)
            return Result::WrongPassword;
        // An empty password stays empty; a matching clear-text one is replaced by its hash, so the
        // next login takes the hash path.
        if (!stored.isEmpty()) {
            Transaction transaction(users);
            Sql::exec(users, QStringLiteral("UPDATE main.Password SET Password = ? WHERE Codice = ?"),
                      {PasswordHash::make(password), user.value(0)});
            transaction.commit();
        }
    }
    base.values().fiscalYearCode = user.value(2).isNull() ? QString() : user.value(2).toString();
    // Only a Tipo of exactly "A" makes the user an administrator.
    base.values().isAdministrator = user.value(3).toString() == QLatin1String("A");
    {
        Transaction transaction(users);
        // Rows left by earlier sessions of this user on this workstation are removed before the
        // new session is registered.
        Sql::exec(users, QStringLiteral("DELETE FROM main.Accessi WHERE User = ? AND Postazione = ?"), {name, workstation});
        transaction.commit();
    }
    base.registerSession(QStringLiteral("AMBRIVO V"), name, workstation);
    // Any DbError from the statements above leaves userCode unset and reaches the caller;
    // checkLogin catches it.
    base.values().userCode = name;
    return Result::Accepted;
}

LoginForm::LoginForm(Generale &state, std::function<QWidget *()> openMain, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_openMain(std::move(openMain))
    , m_connection(QStringLiteral("ambrivo-login"))
{
    setObjectName(QStringLiteral("Accesso"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(state.appTitle + QStringLiteral(" : ") + QStringLiteral(" Accesso Utente"));
    auto *layout = new QGridLayout(this);
    auto *intro = new QLabel(QStringLiteral("Immettere Nome Utente e Password :"), this);
    intro->setObjectName(QStringLiteral("Label3"));
    auto *nameLabel = new QLabel(QStringLiteral("Nome Utente"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Nome"));
    // Both boxes take at most eight characters.
    m_name->setMaxLength(8);
    auto *passwordLabel = new QLabel(QStringLiteral("Password"), this);
    passwordLabel->setObjectName(QStringLiteral("Label2"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Password"));
    m_password->setMaxLength(8);
    m_password->setEchoMode(QLineEdit::Password);
    auto *okButton = new QPushButton(this);
    okButton->setObjectName(QStringLiteral("BTNOK"));
    okButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    // Enter is handled by eventFilter instead.
    okButton->setAutoDefault(false);
    auto *exitButton = new QPushButton(QStringLiteral("Esci"), this);
    exitButton->setObjectName(QStringLiteral("BTNEsci"));
    exitButton->setAutoDefault(false);
    layout->addWidget(intro, 0, 0, 1, 2);
    layout->addWidget(nameLabel, 1, 0);
    layout->addWidget(m_name, 1, 1);
    layout->addWidget(passwordLabel, 2, 0);
    layout->addWidget(m_password, 2, 1);
    layout->addWidget(okButton, 3, 0);
    layout->addWidget(exitButton, 3, 1);
    setTabOrder(m_name, m_password);
    connect(okButton, &QPushButton::clicked, this, &LoginForm::ok);
    connect(exitButton, &QPushButton::clicked, this, &LoginForm::leave);
    m_name->installEventFilter(this);
    m_password->installEventFilter(this);
    if (IBase *base = state.base()) {
        for (QLineEdit *box : {m_name, m_password})
            KeyFilter::install(box, [base](int key, bool) { return base->filterTextKey(key); });
    }
}

LoginForm::~LoginForm()
{
    closeUsers();
}

bool LoginForm::openUsers()
{
    // An open connection is reused, so repeated activations open it once.
    if (QSqlDatabase::contains(m_connection) && QSqlDatabase::database(m_connection, false).isOpen())
        return true;
    IBase *base = m_state.base();
    try {
        // By now the shell's data folder is the full path of user.mdb.
        Session::open(m_connection, m_state.dataFolder, {}, ConnectString::password(base ? base->values().dbConnect : m_state.connect));
        return true;
    } catch (const DbError &error) {
        Shell::showOpenError(m_state.installType, m_state.appTitle, error.shown());
        // Failing to open the user archive shows the error and ends the program with code 1.
        ProgramExit::now(1);
        return false;
    }
}

void LoginForm::closeUsers()
{
    Session::close(m_connection);
}

void LoginForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Placed once its size is known.
    if (!m_prepared && m_state.base()) {
        m_prepared = true;
        m_state.base()->prepareWindow(this);
    }
}

bool LoginForm::event(QEvent *event)
{
    // Every activation tries the connection; openUsers returns at once when it is already open.
    if (event->type() == QEvent::WindowActivate)
        openUsers();
    return QWidget::event(event);
}

bool LoginForm::checkLogin()
{
    IBase *base = m_state.base();
    // Without a base there is nothing to check against, so the login fails.
    if (!base || !openUsers())
        return false;
    try {
        // DbErrors raised inside the check, such as a failed password update, are shown below.
        const auto result = LoginCheck::check(QSqlDatabase::database(m_connection), *base, m_name->text(),
                                              m_password->text(), Shell::workstationName());
        if (result == LoginCheck::Result::UnknownUser) {
            ui::showMessage(QStringLiteral("Utente Errato"), QString(), ui::Icon::None, ui::Button::Ok,
                            ui::Button::NoButton, this);
            base->selectControl(m_name);
            return false;
        }
        if (result == LoginCheck::Result::WrongPassword) {
            ui::showMessage(QStringLiteral("Password Errata"), QString(), ui::Icon::None, ui::Button::Ok,
                            ui::Button::NoButton, this);
            base->selectControl(m_password);
            return false;
        }
        // Accepted is the only result left here.
        return true;
    } catch (const DbError &error) {
        ui::showMessage(error.shown(), m_state.appTitle, ui::Icon::Critical, ui::Button::Ok, ui::Button::NoButton,
                        this);
        return false;
    }
}

void LoginForm::ok()
{
    if (!checkLogin())
        return;
    // With no callback, or one that returns null, the form still closes.
    QWidget *main = m_openMain ? m_openMain() : nullptr;
    if (main) {
        // winId creates the native window if there is none yet; its id goes to each module object
        // as MDIhwnd.
        const qint64 handle = qint64(main->winId());
        IBase *base = m_state.base();
        const QList<QPair<bool, QObject *>> modules = {{base->values().warehousePresent, m_state.objZelbo.get()},
                                                       {base->values().invoicingPresent, m_state.objVelto.get()},
                                                       {base->values().paymentsPresent, m_state.objKrenna.get()}};
        for (const auto &module : modules) {
            // A module gets the handle only when the base marks it present and its object exists.
            if (module.first && module.second)
                Meta::setProperty(module.second, QStringLiteral("MDIhwnd"), handle);
        }
        base->setMainForm(main);
        if (auto *window = qobject_cast<MainWindow *>(main))
            window->showAsLastLeft();
        else
            main->show();
    }
    // Closing runs closeEvent, which closes the connection; WA_DeleteOnClose then deletes the
    // form.
    close();
}

void LoginForm::leave()
{
    ProgramExit::now(0);
}

bool LoginForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in the name box moves to the password, and in the password box submits. The key is
        // consumed either way, even with no base.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_name && m_state.base())
                m_state.base()->selectControl(m_password);
            else if (watched == m_password)
                ok();
            return true;
        }
    }
    // All other events go to the normal handling.
    return QWidget::eventFilter(watched, event);
}

void LoginForm::closeEvent(QCloseEvent *event)
{
    closeUsers();
    event->accept();
}

} // namespace amb::shell
