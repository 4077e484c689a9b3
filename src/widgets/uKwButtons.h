#pragma once
// The image buttons of the program's bars, linked to actions.
//
// Both follow the action they are linked to (SetAction): the icon (the
// action's ImageIndex in the button's Images, or the action's own icon when
// the button has no Images or the action is not a typed one), the hint as
// tool tip, the enabled state and the visibility, whenever the action
// changes.  A click runs OnClick when one is set, otherwise the action
// (QAction::trigger).  The caption rules differ:
//
// TKwButton shows its caption only when ShowCaption is on.  Showing is
// settled by a posted caption message: ShowCaption, linking an action and
// creating the button each post it to the button itself, and only when the
// event loop has handled it does the caption appear or go.  On the message a
// non-empty current caption becomes the stored caption, then the button
// shows the stored caption with ShowCaption on and nothing otherwise.
//
// TKwImgSpeedButton (flat) keeps a caption of its own: the caption given
// before Loaded(), or the one it had when it was first linked.  Linking an
// action shows the action's caption with LinkCaption on, its own caption
// otherwise; later caption changes of the action reach the button only
// with LinkCaption on, and an empty action caption never replaces the
// button's.  So a check action switching between its true and false
// captions shows them on a button with LinkCaption on (the play button) and
// not on the others.
//
// User-interface thread only.

#include "uImageList.h"

#include <QPointer>
#include <QToolButton>

#include <functional>

class QAction;

namespace dd {

class TKwActionButton : public QToolButton {
    Q_OBJECT
public:
    explicit TKwActionButton(QWidget *parent = nullptr);
    ~TKwActionButton() override;

    // The image list the icons come from (not owned).
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    // The image shown without a linked action; -1 for none.
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);

    QAction *Action() const { return m_action; }
    // Links the button to `action` (not owned), or unlinks it (nullptr).
    virtual void SetAction(QAction *action);

    QString Caption() const { return text(); }
    // Sets the shown caption; with a caption the text stands beside the icon.
    void SetCaption(const QString &caption);

    // Runs instead of the action when the button is clicked (the navigation
    // bar's dispatch on Shift); empty: the action runs.
    std::function<void()> OnClick;

protected:
    // The linked action changed (`linking`: it was just linked).  Takes the
    // icon, hint, enabled state and visibility; subclasses add the caption.
    virtual void ActionChange(QAction *sender, bool linking);
    // The icon the button shows now.
    virtual QIcon CurrentIcon() const;
    void RefreshIcon();
    void resizeEvent(QResizeEvent *event) override;

private:
    void Clicked();

    QPointer<TImageList> m_images;
    int m_imageIndex = -1;
    QPointer<QAction> m_action;
    QMetaObject::Connection m_changed;
};

class TKwButton : public TKwActionButton {
    Q_OBJECT
public:
    // Posts the caption message (see above).
    explicit TKwButton(QWidget *parent = nullptr);

    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool show);
    void SetAction(QAction *action) override;

    // The caption the button shows when ShowCaption is on.
    const QString &StoredCaption() const { return m_storedCaption; }

protected:
    bool event(QEvent *event) override;
    void ActionChange(QAction *sender, bool linking) override;

private:
    void PostCaptionMessage();

    bool m_showCaption = true;
    QString m_storedCaption;
};

class TKwImgSpeedButton : public TKwActionButton {
    Q_OBJECT
public:
    explicit TKwImgSpeedButton(QWidget *parent = nullptr);

    // The caption set so far becomes the button's own caption (the end of
    // loading a stored form).
    void Loaded();
    const QString &OwnCaption() const { return m_ownCaption; }

    bool LinkCaption() const { return m_linkCaption; }
    void SetLinkCaption(bool link);
    void SetAction(QAction *action) override;

    // With HotTrack on, the pointer over the button shows the image
    // HotTrackImageIndex of Images instead (when there is one).
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool hotTrack);
    int HotTrackImageIndex() const { return m_hotTrackImageIndex; }
    void SetHotTrackImageIndex(int index);

protected:
    void ActionChange(QAction *sender, bool linking) override;
    QIcon CurrentIcon() const override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_ownCaption;
    bool m_linkCaption = false;
    bool m_linked = false;
    bool m_hotTrack = false;
    int m_hotTrackImageIndex = -1;
    bool m_hot = false;
};

} // namespace dd
