/*
 * Builds the preferences dialog with a fixed layout: a borderless link edit shows kMarkup on the
 * button-face colour, and three buttons below it each record their choice and accept the dialog.
 * ChooseMode clears the answered flag, runs the dialog modally through the dialog service, and
 * returns the choice only if a button set that flag. Any other way of closing gives nullopt.
 */
#include "uSavePrefs.h"

#include "uDialogService.h"
#include "uLinkEdit.h"

#include <QPushButton>
#include <QStyle>

namespace dd {

// Tags are written in lower case, which the mark-up accepts. One size tag covers the whole text,
// and italics cover only the question and the prompt.
const char *const TSavePrefsForm::kMarkup =
    "<br><size 10><i>Do you want to save your preferences and find them again on next start?<br><br>"
    "Click on your choice:</i><br><br>* either to save them in the registry (normal mode).<br>"
    "* either to save them in an ini-file (portable mode).<br>* either not to save them. In the last case, all "
    "preferences will be lost, and the default values will be loaded on the next start.<br></size>";

TSavePrefsForm::TSavePrefsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SavePrefsForm"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // The fixed size matches the hard-coded geometry of the text and buttons below.
    setFixedSize(551, 364);

    m_text = new TLinkEdit(this);
    m_text->setObjectName(QStringLiteral("LinkEdit"));
    m_text->setGeometry(39, 20, 464, 247);
    m_text->setFrameShape(QFrame::NoFrame);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(20);
    m_text->setFont(font);
    QPalette palette = m_text->palette();
    // Base is given the Button colour so the text area blends into the dialog's face.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    m_text->setPalette(palette);
    // SetRichText renders at once, starting from the control's font, so the font is set before it.
    m_text->SetRichText(QString::fromUtf8(kMarkup));

    m_normal = AddButton("NormalBtn", 39, 120, QStringLiteral("Normal"),
                         QStringLiteral("Save the Preferences in the registry.\nIf an ini file existed, it will be deleted."),
                         spRegistre);
    m_normal->setIcon(style()->standardIcon(QStyle::SP_DriveHDIcon));
    m_portable = AddButton("PortableBtn", 207, 119, QStringLiteral("Portable"),
                           QStringLiteral("Saves the preferences to an ini file.\nDeletes the preferences from the registry."),
                           spPortable);
    m_portable->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_aucun = AddButton("AucunBtn", 374, 120, QStringLiteral("None"),
                        QStringLiteral("Exit without saving the preferences.\nIf they existed in an ini-file or in the "
                                       "registry,\nthey will be deleted."),
                        spNone);
    m_aucun->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
}

QPushButton *TSavePrefsForm::AddButton(const char *name, int left, int width, const QString &caption,
                                       const QString &hint, TSavePreferences choice)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    // Every button shares top 286 and height 60; only left and width differ.
    button->setGeometry(left, 286, width, 60);
    button->setToolTip(hint);
    button->setIconSize(QSize(32, 32));
    // With autoDefault off, no button becomes the dialog's default, so Enter does not pick a
    // choice.
    button->setAutoDefault(false);
    // choice is captured by value, so each button records its own mode before accept closes the
    // dialog.
    connect(button, &QPushButton::clicked, this, [this, choice] {
        m_choice = choice;
        m_answered = true;
        accept();
    });
    return button;
}

std::optional<TSavePreferences> TSavePrefsForm::ChooseMode(const QString &caption)
{
    setWindowTitle(caption);
    // Cleared first so that an answer from an earlier showing of the same dialog does not count.
    m_answered = false;
    DialogService().RunModal(*this);
    if (!m_answered)
        return std::nullopt;
    return m_choice;
}

} // namespace dd
