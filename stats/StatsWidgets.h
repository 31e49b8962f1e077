#pragma once

#include <QLineEdit>
#include <QString>

namespace amb::stats {

// A control under its name: the name is its objectName, as tests find it.
template <typename T>
T *named(T *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A masked date box "99/99/9999" that shows "  /  /    " when empty.
inline QLineEdit *dateBox(const QString &name)
{
    auto *box = named(new QLineEdit, name);
    box->setInputMask(QStringLiteral("99/99/9999; "));
    box->setFixedWidth(100);
    return box;
}

} // namespace amb::stats
