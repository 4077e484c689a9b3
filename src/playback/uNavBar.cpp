/*
 * Builds the navigation bar's child widgets and lays them out again on every resize. The slider
 * runs across the top, the panel of speed buttons sits below it, and the position edit and the
 * duration label share the bottom row. The constructor only names, sizes and styles the children.
 * Buttons gives the fixed left-to-right order that both the naming loop and the layout depend on.
 */
#include "uNavBar.h"

#include <QFont>

namespace dd {

namespace {

// Pixel sizes: the slider row, a square button, the wider play button and the edit row.
constexpr int kSliderHeight = 26;
constexpr int kButton = 32;
constexpr int kPlayWidth = 73;
constexpr int kEditHeight = 30;

} // namespace

TNavBar::TNavBar(QWidget *parent)
    : QFrame(parent), tb(new TRxSlider(this)), Panel(new QWidget(this)), ReculeTrackBtn(new TKwImgSpeedButton(Panel)),
      ReculeHighBtn(new TKwImgSpeedButton(Panel)), ReculeMediumBtn(new TKwImgSpeedButton(Panel)),
      ReculeLowBtn(new TKwImgSpeedButton(Panel)), PlayBtn(new TKwImgSpeedButton(Panel)),
      AvanceLowBtn(new TKwImgSpeedButton(Panel)), AvanceMediumBtn(new TKwImgSpeedButton(Panel)),
      AvanceHighBtn(new TKwImgSpeedButton(Panel)), AvanceTrackBtn(new TKwImgSpeedButton(Panel)),
      CurrentEdit(new QLineEdit(this)), DureeLab(new QLabel(this))
{
    setObjectName(QStringLiteral("NavBar"));
    resize(kWidth, kHeight);
    tb->setObjectName(QStringLiteral("tb"));
    tb->SetMaxValue(1000000);
    tb->SetIncrement(50000);
    Panel->setObjectName(QStringLiteral("Panel"));
    // Must stay in the order of Buttons(), because names are paired with buttons by index.
    const char *names[] = {"ReculeTrackBtn", "ReculeHighBtn", "ReculeMediumBtn", "ReculeLowBtn", "PlayBtn",
                           "AvanceLowBtn", "AvanceMediumBtn", "AvanceHighBtn", "AvanceTrackBtn"};
    const QList<TKwImgSpeedButton *> buttons = Buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setObjectName(QString::fromLatin1(names[i]));
        // Only the sizes are set here; positions are set in resizeEvent.
        buttons[i]->resize(buttons[i] == PlayBtn ? kPlayWidth : kButton, kButton);
    }
    PlayBtn->SetLinkCaption(true);
    CurrentEdit->setObjectName(QStringLiteral("CurrentEdit"));
    CurrentEdit->setFrame(false);
    QFont bold(QStringLiteral("Arial"));
    bold.setPixelSize(18);
    bold.setBold(true);
    CurrentEdit->setFont(bold);
    CurrentEdit->setText(QStringLiteral("0:00:00:00"));
    DureeLab->setObjectName(QStringLiteral("DureeLab"));
    DureeLab->setText(QStringLiteral("duration"));
    DureeLab->setToolTip(QStringLiteral("Duration of the current video"));
    DureeLab->setStyleSheet(QStringLiteral("color: #800000;"));
}

QList<TKwImgSpeedButton *> TNavBar::Buttons() const
{
    return {ReculeTrackBtn, ReculeHighBtn,   ReculeMediumBtn, ReculeLowBtn,  PlayBtn,
            AvanceLowBtn,   AvanceMediumBtn, AvanceHighBtn,   AvanceTrackBtn};
}

void TNavBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    tb->setGeometry(0, 0, width(), kSliderHeight);
    // The panel is 4 pixels taller than a button, and each button is placed at y 2, leaving 2
    // pixels above and below.
    Panel->setGeometry(0, kSliderHeight, width(), kButton + 4);
    int left = 0;
    for (TKwImgSpeedButton *button : Buttons()) {
        button->move(left, 2);
        // Buttons sit edge to edge: eight 32-pixel buttons and the 73-pixel play button make a row
        // 329 pixels wide, inside the 394-pixel frame.
        left += button->width();
    }
    // The panel ends at 62, so the edit row starts at 64, 2 pixels lower; at the default height of
    // 115 it ends at 94.
    const int top = kSliderHeight + kButton + 6;
    CurrentEdit->setGeometry(0, top, width() / 2, kEditHeight);
    // The edit takes the left half and the label the rest after a 4-pixel gap; at width 395 the
    // edit is 197 wide and the label starts at 201 with width 193.
    DureeLab->setGeometry(width() / 2 + 4, top, width() / 2 - 4, kEditHeight);
}

} // namespace dd
