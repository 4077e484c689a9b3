#pragma once
// An image list: icons addressed by index, shared by the actions of a list
// and the controls that show them.  Index -1 (or any index out of range) is
// no image.

#include <QIcon>
#include <QList>
#include <QObject>

namespace dd {

class TImageList : public QObject {
public:
    explicit TImageList(QObject *parent = nullptr) : QObject(parent) {}

    int Count() const { return int(m_icons.size()); }
    QIcon Icon(int index) const
    {
        return index >= 0 && index < m_icons.size() ? m_icons.at(index) : QIcon();
    }
    // Appends an icon and returns its index.
    int Add(const QIcon &icon)
    {
        m_icons.append(icon);
        return int(m_icons.size()) - 1;
    }
    void Clear() { m_icons.clear(); }

private:
    QList<QIcon> m_icons;
};

} // namespace dd
