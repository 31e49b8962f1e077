#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace amb::shell {

// The splash picture: a click, Enter or five seconds lead on; Esc closes it only.
class SplashForm : public QWidget
{
    Q_OBJECT

public:
    SplashForm(const QString &programFolder, const QString &title, QWidget *parent = nullptr);

    QTimer *timer() const { return m_timer; }

Q_SIGNALS:
    void proceed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void goOn();

    QLabel *m_picture = nullptr;
    QTimer *m_timer = nullptr;
    bool m_leaving = false;
};

} // namespace amb::shell
