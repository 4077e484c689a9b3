/*
 * Converts doubles to and from the program's text form. FloatToText prints with "%.15g", rewrites
 * any exponent as an upper-case "E" and then swaps "." for the system decimal point. TextToFloat
 * accepts the system locale's form first and falls back to C-locale parsing.
 */
#include "uFloatText.h"

#include <QLocale>
#include <cmath>
#include <cstdio>

namespace dd {

QString FloatToText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString mantissa = text.left(e);
        // Reparsing the exponent as an int drops its "+" and leading zeros: "1e+20" becomes "1E20"
        // and "2.5e-06" becomes "2.5E-6".
        int exponent = text.mid(e + 1).toInt();
        text = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    const QString point = QLocale::system().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

bool TextToFloat(const QString &text, double &value)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const double v = QLocale::system().toDouble(trimmed, &ok);
    if (ok) {
        value = v;
        return true;
    }
    // Second try: the system separator is turned into "." and the text is parsed in the C locale,
    // so "1.5" is still read where the system separator is ",".
    const double c = QLocale::c().toDouble(QString(trimmed).replace(QLocale::system().decimalPoint(), QLatin1String(".")), &ok);
    if (ok)
        value = c;
    return ok;
}

} // namespace dd
