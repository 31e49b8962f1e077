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

    // A box of numbers: the values it takes, which are those a project file
    // takes, and the unit its text may end with. A project keeps a number
    // as exactly as it is typed or read, so a box takes any decimals.
    struct NumberBox
    {
        double minimum;
        double maximum;
        const char *suffix;
    };
    // A place on the paper.
    static constexpr NumberBox kMillimetres{0.0, ReportProject::kMaxMillimetres, " mm"};
    // A size on the paper, of an object or a column.
    static constexpr NumberBox kSize{ReportProject::kMinSize, ReportProject::kMaxMillimetres, " mm"};
    // A font's size in points.
    static constexpr NumberBox kFontSize{FontSpec::kMinSize, FontSpec::kMaxSize, ""};

    // A number of a box of `box` as typed in `locale` ("12,5", "12,5 mm",
    // "2.000"): digits, the locale's separators and nothing else, so that a
    // typo ("3O", "1e9", "8 5", "-5", "+3") is no number rather than another one.
    static Reading<double> number(const QString &shown, const NumberBox &box, const QLocale &locale);
    // The text a box of numbers shows for a value, without its unit: the
    // value as it is kept, which the box reads back the same.
    static QString numberText(double value, const QLocale &locale);
    // A text's columns ("70 sinistra; 22,5 destra"), each width read as a
    // box of sizes reads it; none for an empty text.
    static Reading<QList<TextColumn>> columns(const QString &text, const QLocale &locale);
    // The text the box of a text's columns shows for them.
    static QString columnsText(const QList<TextColumn> &columns, const QLocale &locale);
    // A font's family as a project keeps it.
    static Reading<QString> fontFamily(const QString &text);
    // A content, a title included, with its references and their formats ("{Doc.Totale|2}").
    static Reading<QString> content(const QString &text);

    // What the user reads of a box's text that gives no value; `object`
    // names the object the box is of, where the box alone does not.
    static QString problemText(const QString &box, const QString &problem, const QString &object = QString());
};

} // namespace amb::report
