#pragma once

#include "IBase.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QLineEdit;
class QPushButton;

namespace amb::shell {

struct Generale;

// The check of a user at login, without its window.
class LoginCheck
{
public:
    enum class Result { Accepted, UnknownUser, WrongPassword };

    // Checks `name` and `password` against the users of `users` (user.mdb as
    // the connection's main database); when they are valid, hands the user's
    // year and rights to the base object, clears the user's old locks on this
    // workstation and registers the login. A password stored in the clear by
    // an older edition is accepted once and stored again as a hash.
    static Result check(const QSqlDatabase &users, IBase &base, const QString &name, const QString &password,
                        const QString &workstation);
};

// Accesso: the login window.
class LoginForm : public QWidget
{
    Q_OBJECT

public:
    // `openMain` loads and shows the main window after a good login and gives
    // it back (null when it could not be made).
    LoginForm(Generale &state, std::function<QWidget *()> openMain, QWidget *parent = nullptr);
    ~LoginForm() override;

    bool checkLogin();
    void ok();    // BTNOK
    void leave(); // BTNEsci

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool openUsers();
    void closeUsers();

    Generale &m_state;
    std::function<QWidget *()> m_openMain;
    QString m_connection;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    bool m_prepared = false;
};

} // namespace amb::shell
