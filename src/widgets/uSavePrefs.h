#pragma once
// TSavePrefsForm: the dialog that asks, at the first close without a store,
// where the preferences are to be kept.  Three picture buttons choose the
// registry (normal mode), a file next to the program (portable mode) or
// nothing; closing the dialog any other way leaves it unanswered, which
// refuses the program's close.

#include "uPreferences.h"

#include <QDialog>

class QPushButton;

namespace dd {

class TLinkEdit;

class TSavePrefsForm : public QDialog, public IModeChooser {
    Q_OBJECT
public:
    explicit TSavePrefsForm(QWidget *parent = nullptr);

    // Shows the dialog modally through the dialog service.
    std::optional<TSavePreferences> ChooseMode(const QString &caption) override;

    bool Answered() const { return m_answered; }
    TSavePreferences Choice() const { return m_choice; }

    TLinkEdit *Text() const { return m_text; }
    QPushButton *NormalBtn() const { return m_normal; }
    QPushButton *PortableBtn() const { return m_portable; }
    QPushButton *AucunBtn() const { return m_aucun; }

    static const char *const kMarkup;

private:
    QPushButton *AddButton(const char *name, int left, int width, const QString &caption, const QString &hint,
                           TSavePreferences choice);

    TLinkEdit *m_text = nullptr;
    QPushButton *m_normal = nullptr;
    QPushButton *m_portable = nullptr;
    QPushButton *m_aucun = nullptr;
    bool m_answered = false;
    TSavePreferences m_choice = spNone;
};

} // namespace dd
