// The image buttons: what they take from their action, the caption rules
// (the posted caption message of TKwButton, LinkCaption of the speed
// button with a two-state caption), and the replaceable click.
#include "uImageModules.h"
#include "uKwButtons.h"
#include "uWndComponent.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace dd {
namespace {

// Icons are compared by their cache key rather than by pixels, so a check passes only when the
// button holds the icon the image list returns for that index.
qint64 IconKey(const QIcon &icon)
{
    return icon.cacheKey();
}

// Hiding or showing the caption goes through a posted message, so each ShowCaption change becomes
// visible only after processEvents. StoredCaption keeps the text while the shown caption is empty.
TEST(KwButton, ShowsOrHidesItsCaptionOnlyOnceTheEventLoopRan)
{
    QWidget form;
    auto *button = new TKwButton(&form);
    button->SetCaption(QStringLiteral("Run"));
    // The first processEvents lets the initial caption settle before the toggling is checked.
    QApplication::processEvents();
    EXPECT_EQ(button->Caption(), QStringLiteral("Run"));

    button->SetShowCaption(false);
    EXPECT_EQ(button->Caption(), QStringLiteral("Run")); // posted, not yet handled
    QApplication::processEvents();
    EXPECT_EQ(button->Caption(), QString());
    EXPECT_EQ(button->StoredCaption(), QStringLiteral("Run"));
    button->SetShowCaption(true);
    // Showing again is also deferred: right after SetShowCaption(true) the caption is still empty
    // and comes back only at the next processEvents.
    EXPECT_EQ(button->Caption(), QString());
    QApplication::processEvents();
    EXPECT_EQ(button->Caption(), QStringLiteral("Run"));
}

TEST(KwButton, FollowsItsActionAndRunsIt)
{
    QWidget form;
    TKwActionList list(&form);
    // The image list is held here by shared_ptr while the list and the button get only raw
    // pointers, so the images outlive both for the whole test.
    const std::shared_ptr<TImageList> images = AcquireQuorlaImages();
    list.SetImages(images.get());
    auto *execute = new TNopeAction(QStringLiteral("naExecuteMacro"), &list);
    execute->SetCaption(QStringLiteral("Execute"));
    execute->SetHint(QStringLiteral("Run the macro"));
    execute->SetImageIndex(qiExecuteMacro);
    int runs = 0;
    // The counter must reach exactly one per click while the action is enabled, and stay put while
    // it is disabled.
    execute->OnInternalApply = [&] { ++runs; };

    auto *button = new TKwButton(&form);
    button->SetImages(images.get());
    button->SetShowCaption(false);
    // SetAction copies the action's caption at once, even with ShowCaption false. The caption is
    // hidden only once the posted message is handled, which is why 58 still sees "Execute".
    button->SetAction(execute);
    EXPECT_EQ(button->Caption(), QStringLiteral("Execute"));
    QApplication::processEvents();
    EXPECT_EQ(button->Caption(), QString());
    EXPECT_EQ(button->StoredCaption(), QStringLiteral("Execute"));
    EXPECT_EQ(button->toolTip(), QStringLiteral("Run the macro"));
    EXPECT_EQ(IconKey(button->icon()), IconKey(images->Icon(qiExecuteMacro)));

    button->click();
    EXPECT_EQ(runs, 1);
    // Disabling the action disables the button, so the second click at 69 emits nothing and the
    // count stays at 1.
    execute->SetEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    button->click();
    EXPECT_EQ(runs, 1);
    execute->SetEnabled(true);
    // Visibility follows the action the same way as enabled state, and is checked through
    // isHidden.
    execute->SetVisible(false);
    EXPECT_TRUE(button->isHidden());
    execute->SetVisible(true);
    EXPECT_FALSE(button->isHidden());

    // A caption change of the action is shown or hidden by ShowCaption too.
    execute->SetCaption(QStringLiteral("Go"));
    QApplication::processEvents();
    EXPECT_EQ(button->Caption(), QString());
    EXPECT_EQ(button->StoredCaption(), QStringLiteral("Go"));
}

// A play button: a check action switching between "Play" and "Pause" with
// the play and pause images.
struct TPlayFixture {
    // Members are built in declaration order: form first, so the list can take it as parent, and
    // images before the constructor body hands them to the list.
    QWidget form;
    TKwActionList list{&form};
    std::shared_ptr<TImageList> images = AcquireKwPackImages();
    // Stays null until the constructor body creates the check action.
    TCheckAction *play = nullptr;

    TPlayFixture()
    {
        list.SetImages(images.get());
        play = new TCheckAction(QStringLiteral("caPlay"), &list);
        play->SetTrueCaption(QStringLiteral("Pause"));
        play->SetFalseCaption(QStringLiteral("Play"));
        play->SetTrueImageIndex(kpPause);
        play->SetFalseImageIndex(kpPlay);
        // With a default of false the action starts unchecked, so buttons first show the false
        // caption "Play" and the kpPlay image.
        play->SetDefaultValue(false);
    }

    // The button's own caption is set and Loaded is called before images, LinkCaption and the
    // action are applied. The action comes last, so its caption and image arrive on a button whose
    // own caption is already stored.
    TKwImgSpeedButton *Button(const QString &storedCaption, bool linkCaption)
    {
        auto *button = new TKwImgSpeedButton(&form);
        button->SetCaption(storedCaption);
        button->Loaded();
        button->SetImages(images.get());
        button->SetLinkCaption(linkCaption);
        button->SetAction(play);
        return button;
    }
};

// Three buttons share one action: linked with no own caption, unlinked with no own caption, and
// unlinked with "Go". Only the linked one takes the action's "Play" or "Pause".
TEST(KwImgSpeedButton, ShowsTheActionsCaptionsOnlyWithLinkCaption)
{
    TPlayFixture f;
    TKwImgSpeedButton *linked = f.Button(QString(), true);
    TKwImgSpeedButton *toolBar = f.Button(QString(), false);
    TKwImgSpeedButton *own = f.Button(QStringLiteral("Go"), false);
    EXPECT_EQ(linked->Caption(), QStringLiteral("Play"));
    EXPECT_EQ(toolBar->Caption(), QString());
    EXPECT_EQ(own->Caption(), QStringLiteral("Go"));
    EXPECT_EQ(IconKey(linked->icon()), IconKey(f.images->Icon(kpPlay)));

    // Checking the action switches the linked caption to the true caption and every button's icon
    // to kpPause.
    f.play->SetChecked(true);
    EXPECT_EQ(linked->Caption(), QStringLiteral("Pause"));
    EXPECT_EQ(toolBar->Caption(), QString());
    EXPECT_EQ(own->Caption(), QStringLiteral("Go"));
    // The image follows on every button.
    for (TKwImgSpeedButton *button : {linked, toolBar, own})
        EXPECT_EQ(IconKey(button->icon()), IconKey(f.images->Icon(kpPause)));

    // Switching LinkCaption on shows the action's caption, off the own one.
    own->SetLinkCaption(true);
    // Turning LinkCaption on takes the action's current caption. Turning it off brings back the
    // stored "Go", not an empty caption.
    EXPECT_EQ(own->Caption(), QStringLiteral("Pause"));
    own->SetLinkCaption(false);
    EXPECT_EQ(own->Caption(), QStringLiteral("Go"));

    // An action without a caption leaves the caption as it is.
    f.play->SetTrueCaption(QString());
    // Emptying the true caption while checked leaves "Pause" on the button rather than blanking
    // it.
    EXPECT_EQ(linked->Caption(), QStringLiteral("Pause"));
}

// A set OnClick runs in place of the action, so Checked stays as it was. Clearing OnClick makes
// clicks toggle the action again.
TEST(KwImgSpeedButton, AReplacedClickHandlerRunsInsteadOfTheAction)
{
    TPlayFixture f;
    TKwImgSpeedButton *button = f.Button(QString(), false);
    // The first click toggles the action from its default false to true.
    button->click();
    EXPECT_TRUE(f.play->Checked());
    int dispatched = 0;
    button->OnClick = [&] { ++dispatched; };
    button->click();
    EXPECT_EQ(dispatched, 1);
    EXPECT_TRUE(f.play->Checked());
    button->OnClick = nullptr;
    button->click();
    EXPECT_FALSE(f.play->Checked());

    // Unlinked, the button shows its own image and caption again.
    button->SetAction(nullptr);
    // Once unlinked, the button's own image index takes effect.
    button->SetImageIndex(kpFullScreen);
    EXPECT_EQ(IconKey(button->icon()), IconKey(f.images->Icon(kpFullScreen)));
    button->click(); // nothing to run
    EXPECT_FALSE(f.play->Checked());
}

TEST(KwImgSpeedButton, HotTrackShowsItsImageWhileThePointerIsOver)
{
    TPlayFixture f;
    TKwImgSpeedButton *button = f.Button(QString(), false);
    button->SetHotTrack(true);
    button->SetHotTrackImageIndex(kpEnd);
    // Enter and leave events are sent straight to the button, so no real pointer movement is
    // involved. With the action unchecked, leaving restores kpPlay.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(button, &enter);
    EXPECT_EQ(IconKey(button->icon()), IconKey(f.images->Icon(kpEnd)));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(IconKey(button->icon()), IconKey(f.images->Icon(kpPlay)));
}

} // namespace
} // namespace dd
