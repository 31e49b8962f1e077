/*
 * Builds the label shown beside a field, makes it the field's buddy and gives the field its
 * accessible name.
 */
#include "FieldLabel.h"

#include <QLabel>
#include <QWidget>

namespace amb {

QLabel *labelFor(QWidget *field, const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setBuddy(field);
    field->setAccessibleName((name.isEmpty() ? text : name).simplified());
    return label;
}

} // namespace amb
