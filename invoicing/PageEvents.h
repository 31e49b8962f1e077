#pragma once

#include <QHash>
#include <QObject>
#include <functional>

class QWidget;

namespace amb::invoicing {

// The mouse and focus events the document pages act on, for boxes that
// have no signal for them: a double-click (which then does nothing else),
// the focus coming in, and the focus going to another control of the
// window (not the window losing the activation).
class PageEvents : public QObject
{
public:
    explicit PageEvents(QObject *parent);

    void onDoubleClick(QWidget *box, std::function<void()> act);
    void onFocusIn(QWidget *box, std::function<void()> act);
    void onFocusOut(QWidget *box, std::function<void()> act);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watch(QWidget *box);

    QHash<QObject *, std::function<void()>> m_doubleClick;
    QHash<QObject *, std::function<void()>> m_focusIn;
    QHash<QObject *, std::function<void()>> m_focusOut;
};

} // namespace amb::invoicing
