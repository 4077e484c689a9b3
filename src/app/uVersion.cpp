/*
 * Builds the version captions from the header's constants; FullCaption adds the language code.
 */
#include "uVersion.h"

namespace dd {

QString ShortVersionText()
{
    return QStringLiteral("%1 %2").arg(QLatin1String(kAppTitle), QLatin1String(kAppVersion));
}

QString FullCaption()
{
    return ShortVersionText() + QLatin1Char(' ') + QLatin1String(kAppLanguage);
}

} // namespace dd
