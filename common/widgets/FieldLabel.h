#pragma once

#include "AmbrivoWidgets.h"

#include <QString>

class QLabel;
class QWidget;

namespace amb {

// The label shown beside `field`: `field` takes its text as the name that
// assistive technology reads out, or `name` where the label alone would not
// tell it from its neighbours (the same label in several frames).
AMB_WIDGETS_EXPORT QLabel *labelFor(QWidget *field, const QString &text, const QString &name = QString());

} // namespace amb
