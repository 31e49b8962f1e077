#include "DocumentKinds.h"

namespace amb {

namespace {

template <class Matches> const DocumentKind *findKind(Matches matches)
{
    for (const DocumentKind &kind : kDocumentKinds) {
        if (matches(kind))
            return &kind;
    }
    return nullptr;
}

} // namespace

const DocumentKind *DocumentKinds::byKey(const QString &key)
{
    return findKind([&](const DocumentKind &kind) { return kind.keyText() == key; });
}

const DocumentKind *DocumentKinds::byRegister(int registerNumber)
{
    return findKind([&](const DocumentKind &kind) { return kind.registerNumber == registerNumber; });
}

const DocumentKind *DocumentKinds::byDueDateCode(const QString &code)
{
    return findKind([&](const DocumentKind &kind) {
        return !kind.dueDateCode.empty() && DocumentKind::text(kind.dueDateCode).compare(code, Qt::CaseInsensitive) == 0;
    });
}

const DocumentKind *DocumentKinds::byMenuTool(const QString &tool)
{
    return findKind([&](const DocumentKind &kind) { return DocumentKind::text(kind.menuTool) == tool; });
}

const DocumentKind *DocumentKinds::byStatistics(StatisticsRole role)
{
    if (role == StatisticsRole::None)
        return nullptr;
    return findKind([&](const DocumentKind &kind) { return kind.statistics == role; });
}

} // namespace amb
