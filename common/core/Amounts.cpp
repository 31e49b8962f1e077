#include "Amounts.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

namespace amb {

namespace {
constexpr int kSignificantDigits = 15;
}

double Amounts::round(double value, int decimals)
{
    if (!std::isfinite(value) || value == 0.0)
        return value == 0.0 ? 0.0 : value;

    // Most amounts lie far from a half at the rounding place: there the
    // binary value and its 15-digit decimal form round alike, and the
    // rounded amount is the nearest double to an integer over a power of
    // ten. The decimal form below is needed only near a half (sums run
    // into the millions of rows: this is the common, quick way).
    static constexpr double kPowers[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals >= 0 && decimals <= 6) {
        const double scaled = std::fabs(value) * kPowers[decimals];
        if (scaled < 1e13) {
            const double whole = std::floor(scaled);
            const double fraction = scaled - whole;
            if (std::fabs(fraction - 0.5) > 1e-12 * std::max(1.0, scaled)) {
                const double rounded = (fraction > 0.5 ? whole + 1.0 : whole) / kPowers[decimals];
                return rounded == 0.0 ? 0.0 : value < 0 ? -rounded : rounded;
            }
        }
    }

    // d.dddddddddddddde+XX: the 15 significant digits a person would read.
    // to_chars/from_chars ignore the process locale, so a comma locale
    // (it_IT) reads and writes the same figures as the C one.
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific, kSignificantDigits - 1);
    const std::string_view text(buffer, written.ptr - buffer);
    char digits[kSignificantDigits + 1];
    digits[0] = text[0];
    std::memcpy(digits + 1, text.data() + 2, kSignificantDigits - 1);
    digits[kSignificantDigits] = '\0';
    const std::size_t exponentAt = text.find('e') + 1;
    const std::size_t signSkip = text[exponentAt] == '+' ? 1 : 0;
    int exponent = 0;
    std::from_chars(text.data() + exponentAt + signSkip, text.data() + text.size(), exponent);

    // How many of the significant digits stand before the rounding place.
    const int keep = exponent + 1 + decimals;
    if (keep >= kSignificantDigits) {
        // Nothing to round at this precision: return the 15-digit value itself.
        double parsed = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), parsed);
        return value < 0 ? -parsed : parsed;
    }
    if (keep < 0)
        return 0.0;

    long long kept = 0;
    for (int i = 0; i < keep; ++i)
        kept = kept * 10 + (digits[i] - '0');
    if (digits[keep] >= '5')
        ++kept;
    if (kept == 0)
        return 0.0;

    const std::string scaled = std::to_string(kept) + 'e' + std::to_string(exponent + 1 - keep);
    double rounded = 0.0;
    std::from_chars(scaled.data(), scaled.data() + scaled.size(), rounded);
    return value < 0 ? -rounded : rounded;
}

double Amounts::euroToLire(double euro, double rate, int lireDecimals)
{
    return round(euro * rate, lireDecimals);
}

double Amounts::lireToEuro(double lire, double rate, int euroDecimals)
{
    if (rate == 0.0)
        return 0.0;
    return round(lire / rate, euroDecimals);
}

QString Amounts::plainText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    char buffer[512];
    auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general,
                                 kSignificantDigits);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    if (text.contains(QLatin1Char('e'))) {
        // Very large or small: write it out in full, then trim.
        written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, kSignificantDigits);
        text = QString::fromLatin1(buffer, written.ptr - buffer);
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return text;
}

QString Amounts::fixedText(double value, int decimals)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const double rounded = round(value, decimals);
    return locale.toString(rounded == 0.0 ? 0.0 : rounded, 'f', qMax(0, decimals));
}

QString Amounts::groupedText(double value, int decimals)
{
    const double rounded = round(value, decimals);
    return QLocale().toString(rounded == 0.0 ? 0.0 : rounded, 'f', qMax(0, decimals));
}

std::optional<double> Amounts::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace amb
