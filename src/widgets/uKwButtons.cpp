/*
 * Three button classes share one base that links to a QAction through a stored connection to its
 * changed signal. The base's ActionChange copies the tool tip, enabled state, visibility and icon
 * from the action, and the subclasses extend it to handle captions. CurrentIcon is virtual so that
 * the speed button can substitute a hot-track image while the pointer is over it. RefreshIcon is
 * the only place the icon is set. TKwButton defers its caption decision to a posted private event,
 * so its setters and action changes settle only once the event loop runs. TKwImgSpeedButton
 * switches between its own caption and the action's at once.
 */
#include "uKwButtons.h"

#include "uScriptAction.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

namespace dd {

namespace {

// The button's private caption message.
constexpr QEvent::Type kCaptionMessage = QEvent::Type(30233);

} // namespace

// --- TKwActionButton -----------------------------------------------------

TKwActionButton::TKwActionButton(QWidget *parent) : QToolButton(parent)
{
    // Starts as icon only; SetCaption switches to text beside the icon once a caption is given.
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    connect(this, &QToolButton::clicked, this, &TKwActionButton::Clicked);
}

TKwActionButton::~TKwActionButton()
{
    // The changed connection is removed here, before the QObject destructor would drop it.
    disconnect(m_changed);
}

void TKwActionButton::SetImages(TImageList *images)
{
    m_images = images;
    RefreshIcon();
}

void TKwActionButton::SetImageIndex(int index)
{
    m_imageIndex = index;
    RefreshIcon();
}

void TKwActionButton::SetAction(QAction *action)
{
    // Relinking the same action does nothing, so ActionChange with linking true runs once for each
    // new link.
    if (action == m_action)
        return;
    disconnect(m_changed);
    m_action = action;
    if (action) {
        // The lambda reads m_action again instead of capturing the action, and passes linking
        // false for every later change.
        m_changed = connect(action, &QAction::changed, this, [this] {
            if (m_action)
                ActionChange(m_action, false);
        });
        ActionChange(action, true);
    } else {
        // Unlinking leaves the tool tip, enabled state and caption as the action left them; only
        // the icon falls back to ImageIndex in Images.
        RefreshIcon();
    }
}

void TKwActionButton::SetCaption(const QString &caption)
{
    setText(caption);
    setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
}

void TKwActionButton::ActionChange(QAction *sender, bool)
{
    setToolTip(sender->toolTip());
    setEnabled(sender->isEnabled());
    // A button without a parent would become a window of its own.
    if (parentWidget() && sender->isVisible() == isHidden())
        setVisible(sender->isVisible());
    // Refreshing last picks up a changed ImageIndex or icon on the action.
    RefreshIcon();
}

QIcon TKwActionButton::CurrentIcon() const
{
    if (m_action) {
        // A typed action's ImageIndex is used only when the button has Images. Otherwise, and for
        // plain QActions, the action's own icon is shown.
        if (const auto *action = dynamic_cast<const TCustomAbstractAction *>(m_action.data()); action && m_images)
            return m_images->Icon(action->ImageIndex());
        return m_action->icon();
    }
    return m_images ? m_images->Icon(m_imageIndex) : QIcon();
}

void TKwActionButton::RefreshIcon()
{
    setIcon(CurrentIcon());
}

void TKwActionButton::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    // The icon fills the smaller side less 6 pixels, and is never smaller than 16. A 28x28 button
    // gets a 22x22 icon; a 20x20 button gets 16x16.
    const int side = qMax(16, qMin(width(), height()) - 6);
    setIconSize(QSize(side, side));
}

void TKwActionButton::Clicked()
{
    // A set OnClick replaces the trigger; the action does not run as well.
    if (OnClick)
        OnClick();
    else if (m_action)
        m_action->trigger();
}

// --- TKwButton -----------------------------------------------------------

TKwButton::TKwButton(QWidget *parent) : TKwActionButton(parent)
{
    // Because the message is posted, a caption set right after construction is already in text()
    // when it arrives, and so it becomes the stored caption.
    PostCaptionMessage();
}

void TKwButton::SetShowCaption(bool show)
{
    m_showCaption = show;
    PostCaptionMessage();
}

void TKwButton::SetAction(QAction *action)
{
    // The base call may set a caption through ActionChange; the posted message then decides
    // whether that caption stays visible.
    TKwActionButton::SetAction(action);
    PostCaptionMessage();
}

void TKwButton::ActionChange(QAction *sender, bool linking)
{
    TKwActionButton::ActionChange(sender, linking);
    // An empty action text leaves the caption alone, and an unchanged text posts nothing, so
    // repeated changed signals do not queue messages.
    if (sender->text() != text() && !sender->text().isEmpty()) {
        SetCaption(sender->text());
        // ShowCaption decides again once the change is over.
        PostCaptionMessage();
    }
}

void TKwButton::PostCaptionMessage()
{
    // Qt takes ownership of the posted event. Several messages queued before the loop runs each
    // get handled, and they reach the same result.
    QCoreApplication::postEvent(this, new QEvent(kCaptionMessage));
}

bool TKwButton::event(QEvent *event)
{
    if (event->type() != kCaptionMessage)
        return TKwActionButton::event(event);
    // With ShowCaption off, the text is empty, so the stored caption survives. For example, with
    // caption Play and ShowCaption off, the text empties and Play is kept; with ShowCaption on
    // again, Play returns.
    if (!text().isEmpty())
        m_storedCaption = text();
    SetCaption(m_showCaption ? m_storedCaption : QString());
    // The private event is marked as handled, so the base classes never see it.
    return true;
}

// --- TKwImgSpeedButton ---------------------------------------------------

TKwImgSpeedButton::TKwImgSpeedButton(QWidget *parent) : TKwActionButton(parent)
{
    setAutoRaise(true);
}

void TKwImgSpeedButton::Loaded()
{
    m_ownCaption = text();
}

void TKwImgSpeedButton::SetAction(QAction *action)
{
    // The own caption is taken only while the button is unlinked. Switching from one action to
    // another keeps it, so an action's caption never overwrites it.
    if (!m_linked)
        m_ownCaption = text();
    m_linked = action != nullptr;
    TKwActionButton::SetAction(action);
}

void TKwImgSpeedButton::ActionChange(QAction *sender, bool linking)
{
    TKwActionButton::ActionChange(sender, linking);
    // An empty action caption never clears the button's caption.
    if (sender->text().isEmpty())
        return;
    // Without LinkCaption, later changes (linking false) leave the caption alone; only the moment
    // of linking resets it to the own caption.
    if (m_linkCaption)
        SetCaption(sender->text());
    else if (linking)
        SetCaption(m_ownCaption);
}

void TKwImgSpeedButton::SetLinkCaption(bool link)
{
    m_linkCaption = link;
    // Turning LinkCaption on pulls in the action's caption now; turning it off while linked goes
    // back to the own caption.
    if (link) {
        if (Action())
            ActionChange(Action(), true);
    } else if (m_linked) {
        SetCaption(m_ownCaption);
    }
}

void TKwImgSpeedButton::SetHotTrack(bool hotTrack)
{
    m_hotTrack = hotTrack;
    RefreshIcon();
}

void TKwImgSpeedButton::SetHotTrackImageIndex(int index)
{
    m_hotTrackImageIndex = index;
    RefreshIcon();
}

QIcon TKwImgSpeedButton::CurrentIcon() const
{
    // Falls back to the normal icon when Images yields a null icon for HotTrackImageIndex.
    if (m_hot && m_hotTrack && Images()) {
        const QIcon hot = Images()->Icon(m_hotTrackImageIndex);
        if (!hot.isNull())
            return hot;
    }
    return TKwActionButton::CurrentIcon();
}

void TKwImgSpeedButton::enterEvent(QEnterEvent *event)
{
    TKwActionButton::enterEvent(event);
    // m_hot follows the pointer even with HotTrack off, so turning HotTrack on while the pointer
    // is over the button shows the hot image at once.
    m_hot = true;
    RefreshIcon();
}

void TKwImgSpeedButton::leaveEvent(QEvent *event)
{
    TKwActionButton::leaveEvent(event);
    m_hot = false;
    RefreshIcon();
}

} // namespace dd
