#pragma once

#include "ReportProject.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <optional>

namespace amb::report {

// How the layout designer reads what its boxes show: a box's text gives the
// value the project keeps, or the reason it gives none. A text that gives
// none is never stood in for by another value (an earlier one, a default):
// the designer keeps the box as typed and saves only when every box reads.
class AMB_REPORT_EXPORT DesignerInput
{
public:
    template <typename T>
    struct Reading
    {
        std::optional<T> value;
        QString problem;  // why the text gives no value; "" when it gives one
    };

    // A box of numbers: the values it takes, the most decimals a project
    // keeps of them and the unit its text may end with.
    struct NumberBox
    {
        double minimum;
        double maximum;
        int decimals;
        const char *suffix;
    };
    // A place on the paper.
    static constexpr NumberBox kMillimetres{0.0, ReportProject::kMaxMillimetres, 2, " mm"};
    // A size on the paper: an object is at least 2 mm each way.
    static constexpr NumberBox kSize{2.0, ReportProject::kMaxMillimetres, 2, " mm"};
    // A font's size in points.
    static constexpr NumberBox kFontSize{FontSpec::kMinSize, FontSpec::kMaxSize, 2, ""};

    // A number of a box of `box` as typed in `locale` ("12,5", "12,5 mm",
    // "2.000"): digits, the locale's separators and nothing else, so that a
    // typo ("3O", "1e9", "8 5", "-5") is no number rather than another one.
    static Reading<double> number(const QString &shown, const NumberBox &box, const QLocale &locale);
    // The text a box of numbers shows for a value, without its unit.
    static QString numberText(double value, const QLocale &locale);
    // A text's columns ("70 sinistra; 22 destra"); none for an empty text.
    static Reading<QList<TextColumn>> columns(const QString &text);
    // A font's family as a project keeps it.
    static Reading<QString> fontFamily(const QString &text);
    // A content, a title included, with its references and their formats ("{Doc.Totale|2}").
    static Reading<QString> content(const QString &text);

    // What the user reads of a box's text that gives no value; `object`
    // names the object the box is of, where the box alone does not.
    static QString problemText(const QString &box, const QString &problem, const QString &object = QString());
};

} // namespace amb::report
