#pragma once

#include "AmbrivoWidgets.h"

#include <QObject>
#include <functional>

class QWidget;

namespace amb {

// Puts a key filter between the keyboard and a box: every typed character
// goes through the filter, whose answer replaces it (0 swallows it).
class AMB_WIDGETS_EXPORT KeyFilter : public QObject
{
    Q_OBJECT

public:
    // character, typed on the keypad -> replacement character or 0
    using Function = std::function<int(int, bool)>;

    static void install(QWidget *box, Function filter);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyFilter(Function filter, QObject *parent);
    Function m_filter;
};

} // namespace amb
