#pragma once

#include "RecordForm.h"

#include <optional>

namespace amb::base {

// The registry windows of the base module, by their member name
// ("CustomersForm" ... "PriceListsForm"): which table, which caption.
class RegistryForms
{
public:
    static QStringList members();
    static std::optional<FormSpec> spec(IBase *base, const QString &member);
    // A new window for the member; null for an unknown one.
    static QWidget *create(IBase *base, const QString &member);
};

} // namespace amb::base
