/*
 * Computes the key path that back-ends move to on OpenKey and on CloseKey.
 */
#include "uPreferencesMan.h"

namespace dd {

QString TPreferencesMan::ChildPath(const QString &name) const
{
    return m_path.isEmpty() ? name : m_path + QLatin1Char('\\') + name;
}

QString TPreferencesMan::ParentPath() const
{
    const qsizetype cut = m_path.lastIndexOf(QLatin1Char('\\'));
    return cut < 0 ? QString() : m_path.left(cut);
}

} // namespace dd
