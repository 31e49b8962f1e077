/*
 * Turns what the designer's boxes show into the values a project keeps, or into a translated
 * reason there is none. number removes the box's unit, accepts only digits and the locale's
 * separators, then reads the text with the locale and checks the box's range. columns applies the
 * same reading to each width through TextObject::columnsFromText, while numberText and columnsText
 * produce the texts these readings accept back. fontFamily and content refuse texts a project
 * cannot keep, and problemText puts a reason into words for the user.
 */
#include "DesignerInput.h"

#include "ReportLayout.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace amb::report {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("DesignerInput", text);
}

// A refusal carries no value at all, only its reason, so a caller can never take an earlier or
// default value by mistake.
template <typename T>
DesignerInput::Reading<T> refused(const QString &problem)
{
    return {std::nullopt, problem};
}

} // namespace

DesignerInput::Reading<double> DesignerInput::number(const QString &shown, const NumberBox &box, const QLocale &locale)
{
    QString text = shown.trimmed();
    const QString suffix = QString::fromUtf8(box.suffix).trimmed();
    // The unit is compared trimmed, so "12,5mm" and "12,5 mm" both lose it. What is left is
    // trimmed again before it is checked.
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text = text.chopped(suffix.size()).trimmed();
    const QString range = tr("da %1 a %2%3").arg(locale.toString(box.minimum), locale.toString(box.maximum),
                                                  QString::fromUtf8(box.suffix));
    if (text.isEmpty())
        return refused<double>(tr("manca il numero (%1)").arg(range));
    const QString decimalPoint = locale.decimalPoint();
    // A minus, plus, exponent, space or letter makes the text not plain, so it is never parsed; ok
    // then stays false and the text is refused.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [&](QChar c) {
        return c.isDigit() || decimalPoint.contains(c) || locale.groupSeparator().contains(c);
    });
    bool ok = false;
    const double value = plain ? locale.toDouble(text, &ok) : 0.0;
    // The range is inclusive, and infinities and NaN are refused even when the locale parses them.
    if (!ok || !std::isfinite(value) || value < box.minimum || value > box.maximum)
        return refused<double>(tr("\"%1\" non è un numero %2").arg(shown.trimmed(), range));
    return {value, {}};
}

QString DesignerInput::numberText(double value, const QLocale &locale)
{
    // The shortest digits that give the same double, so number() reads this text back as exactly
    // this value. Any group separators the locale adds are among the characters number() accepts.
    return locale.toString(value, 'f', QLocale::FloatingPointShortest);
}

DesignerInput::Reading<QList<TextColumn>> DesignerInput::columns(const QString &text, const QLocale &locale)
{
    // The width's reason goes out through `problem`, and an empty optional tells columnsFromText
    // that the width was refused.
    const auto width = [&locale](const QString &shown, QString *problem) {
        Reading<double> reading = number(shown, kSize, locale);
        *problem = reading.problem;
        return reading.value;
    };
    QString problem;
    if (auto columns = TextObject::columnsFromText(text, width, &problem))
        return {std::move(columns), {}};
    return refused<QList<TextColumn>>(problem);
}

QString DesignerInput::columnsText(const QList<TextColumn> &columns, const QLocale &locale)
{
    // A bare object used only for its way of writing columns as text.
    TextObject object;
    object.columns = columns;
    return object.columnsText([&locale](double width) { return numberText(width, locale); });
}

DesignerInput::Reading<QString> DesignerInput::fontFamily(const QString &text)
{
    const QString family = text.trimmed();
    if (family.isEmpty())
        return refused<QString>(tr("manca il nome del carattere"));
    // A project keeps the family before the size, separated by ";".
    if (family.contains(QLatin1Char(';')))
        return refused<QString>(tr("il nome del carattere \"%1\" contiene \";\"").arg(family));
    if (family.size() > FontSpec::kMaxFamilyLength)
        return refused<QString>(tr("nome del carattere troppo lungo (al più %1 caratteri)").arg(FontSpec::kMaxFamilyLength));
    return {family, {}};
}

DesignerInput::Reading<QString> DesignerInput::content(const QString &text)
{
    // An empty reason means the content reads. The text is kept untrimmed, as typed.
    if (const QString problem = contentProblem(text); !problem.isEmpty())
        return refused<QString>(problem);
    return {text, {}};
}

QString DesignerInput::problemText(const QString &box, const QString &problem, const QString &object)
{
    if (object.isEmpty())
        return tr("Valore non valido in \"%1\": %2").arg(box, problem);
    return tr("Valore non valido in \"%1\" di \"%2\": %3").arg(box, object, problem);
}

} // namespace amb::report
