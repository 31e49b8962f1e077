#pragma once

#include "IBase.h"
#include "RecordForm.h"

#include <QSqlDatabase>

namespace amb::settings {

// The company record (usr.Azienda, one row, id 1) as its window keeps it:
// the columns with their limits and key filters, the checks of the currency
// settings, and the hand-over of those settings to the base object after a
// save, so that the running program computes with them at once.
class CompanyData
{
public:
    static FormSpec spec(const QSqlDatabase &database);
    static RecordFormLook look();

    // The checks of a save, in order: the refusal of the first that fails,
    // none when all pass. An empty rate becomes "0"; a valid rate is
    // rewritten with the euro decimals in the Italian format ("1.936,27").
    static std::optional<Refusal> checkCompanyData(RecordEditor::Typed &typed);

    // The four currency values of a stored record, handed to the base object
    // in the order the shell hands them at start-up.
    static void handOver(IBase &base, const QVariantMap &values);

    // The look-up a box of the address opens on a double-click, and its filter.
    struct Lookup
    {
        int number = -1;
        int result = 1; // which LookupResult gives the value
        LookupFilter filter;
    };
    static std::optional<Lookup> lookupFor(const QString &column, const QString &state, const QString &province);

    // Whether the documents folder names a folder that exists.
    static bool isFolder(const QString &path);
};

} // namespace amb::settings
