#pragma once
// TRadioGroup: a captioned group of exclusive choices addressed by index,
// as the options page uses them.  OnClick is raised only when the user picks
// an item; setting ItemIndex from code raises nothing.
// User-interface thread only.

#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QRadioButton;

namespace dd {

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);

    // -1 when no item is chosen.
    int ItemIndex() const;
    // An index out of range clears the choice.
    void SetItemIndex(int index);
    int Count() const { return int(m_buttons.size()); }
    QRadioButton *Item(int index) const { return m_buttons.value(index); }

    std::function<void()> OnClick;

private:
    QButtonGroup *m_group;
    QList<QRadioButton *> m_buttons;
};

} // namespace dd
