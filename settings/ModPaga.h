#pragma once

#include "RecordForm.h"

namespace amb::settings {

// The payment methods window: one method at a time, with new records and
// deletion; an empty table opens on a new method.
class ModPaga : public RecordForm
{
    Q_OBJECT

public:
    explicit ModPaga(IBase *base, QWidget *parent = nullptr);

private:
    QWidget *buildPanel(QMap<QString, QWidget *> *boxes);
};

} // namespace amb::settings
