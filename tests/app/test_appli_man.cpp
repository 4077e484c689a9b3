// The application manager: its pages, close links, addresses and bounds.
#include "uAbout.h"
#include "uKwAppliMan.h"
#include "uLinkEdit.h"
#include "uMacro.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace dd;

namespace {

struct Pages {
    QWidget window;
    // Built after window because members are initialised in declaration order, and the manager
    // takes window as its parent.
    TKwAppliMan *am = new TKwAppliMan(&window);
    QWidget *options = new QWidget;
    QWidget *custom = new QWidget;
    TAboutFrame *about = new TAboutFrame;

    // The frames get fixed sizes and are handed over before the window is shown, so the geometry
    // checks can use known numbers.
    Pages()
    {
        window.resize(1200, 800);
        options->resize(688, 512);
        custom->resize(300, 200);
        am->SetOptionsFrame(options);
        am->SetCustomFrame(custom);
        am->SetAboutFrame(about);
        window.show();
    }
    // Looks at the page's panel rather than the frame, so it reflects what the manager shows for
    // that page.
    bool Shown(TKwAppliMan::TPage page) const { return am->PagePanel(page)->isVisible(); }
};

} // namespace

TEST(AppliMan, AtMostOneOfOptionsAboutAndCustomIsOpen)
{
    Pages p;
    p.am->caOptions->SetChecked(true);
    EXPECT_TRUE(p.Shown(TKwAppliMan::kOptions));
    EXPECT_TRUE(p.options->isVisible());

    // Checking About must uncheck Options and hide its panel, so the three page actions behave as
    // one exclusive group.
    p.am->caAbout->SetChecked(true);
    EXPECT_FALSE(p.am->caOptions->Checked());
    EXPECT_FALSE(p.Shown(TKwAppliMan::kOptions));
    EXPECT_TRUE(p.Shown(TKwAppliMan::kAbout));
    EXPECT_EQ(p.about->labTitre->Text(), QStringLiteral("DoDidove 1.0.0 en"));
    EXPECT_TRUE(p.about->leInfos->ShownText().contains(QStringLiteral("2024/03/03")));

    // Custom shows itself before About goes: both were up for a moment.
    bool aboutStillUp = false;
    // The hook runs while About is being unchecked. Reading custom's visibility at that moment
    // shows whether Custom was already up.
    p.am->caAbout->OnAfterFalseApply = [&] { aboutStillUp = p.custom->isVisible(); };
    p.am->caCustom->SetChecked(true);
    EXPECT_TRUE(aboutStillUp);
    EXPECT_FALSE(p.am->caAbout->Checked());
    EXPECT_TRUE(p.Shown(TKwAppliMan::kCustom));
    EXPECT_FALSE(p.Shown(TKwAppliMan::kAbout));

    p.am->caCustom->SetChecked(false);
    EXPECT_FALSE(p.Shown(TKwAppliMan::kCustom));
}

TEST(AppliMan, PagesCoverTheAreaAndFramesStayCentred)
{
    Pages p;
    // The page area is a callback that is evaluated again on resize. It leaves 41 pixels above and
    // 19 below, so 800 - 60 gives a height of 740.
    p.am->SetPageArea([&] { return QRect(0, 41, p.window.width(), p.window.height() - 60); });
    p.am->caOptions->SetChecked(true);
    QWidget *panel = p.am->PagePanel(TKwAppliMan::kOptions);
    EXPECT_EQ(panel->geometry(), QRect(0, 41, 1200, 740));
    // The frame is centred in the panel: (1200 - 688) / 2 = 256 and (740 - 512) / 2 = 114.
    EXPECT_EQ(p.options->pos(), QPoint((1200 - 688) / 2, (740 - 512) / 2));
    // After the resize the callback yields 1001 by 741. Integer centring then gives 313 / 2 = 156
    // and 229 / 2 = 114.
    p.window.resize(1001, 801);
    EXPECT_EQ(panel->geometry(), QRect(0, 41, 1001, 741));
    EXPECT_EQ(p.options->pos(), QPoint((1001 - 688) / 2, (741 - 512) / 2));
}

TEST(AppliMan, ClickingTheCloseLinkUnchecksItsPageAndIsRecorded)
{
    Pages p;
    TLinkEdit *close = p.am->OptionsCloseLink();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->RichText(), QStringLiteral("Type F10 to close this page or <link closeOptions>click here</link>."));
    EXPECT_EQ(close->parentWidget(), p.options);
    // The link sits bottom-right in the options frame with a 16-pixel margin: 688 - 16 - 180 = 492
    // and 512 - 16 - 40 = 456.
    EXPECT_EQ(close->geometry(), QRect(688 - 16 - 180, 512 - 16 - 40, 180, 40));
    EXPECT_EQ(p.about->leClose->RichText(),
              QStringLiteral("Type F11 to close this page or <link closeAbout>click here</link>."));

    QString hint;
    p.am->CloseLinkHint(QStringLiteral("closeAbout"), hint);
    EXPECT_EQ(hint, QStringLiteral("Click to close that page\r\nand return to the application"));

    p.am->caOptions->SetChecked(true);
    // The macro recording brackets only the click, so the comparison sees just the one line the
    // click adds.
    StartMacroLines();
    ASSERT_TRUE(close->OnCustomLinkClick);
    close->OnCustomLinkClick(QStringLiteral("closeOptions"));
    EXPECT_EQ(StopMacroLines(), QStringList{QStringLiteral("    setOptions(False);")});
    EXPECT_FALSE(p.am->caOptions->Checked());
    EXPECT_FALSE(p.options->isVisible());

    // Hiding the close link is independent of the page: only the link becomes hidden.
    p.am->SetOptionsCloseVisible(false);
    EXPECT_TRUE(close->isHidden());
}

// Closing either window directly must feed back into its checked action.
TEST(AppliMan, ClosingTheScriptOrHelpWindowUnchecksItsAction)
{
    Pages p;
    QWidget script, help;
    p.am->SetScriptForm(&script);
    p.am->SetHelpForm(&help);
    p.am->caScript->SetChecked(true);
    p.am->caHelp->SetChecked(true);
    EXPECT_TRUE(script.isVisible());
    EXPECT_TRUE(help.isVisible());
    script.close();
    help.close();
    EXPECT_FALSE(p.am->caScript->Checked());
    EXPECT_FALSE(p.am->caHelp->Checked());
}

// Expects the actions in the order TypedActions returns them. Saved stands for IncludePrefs, which
// is true only for the last eight entries.
TEST(AppliMan, ActionsInListOrderWithTheirNamesKeysAndHints)
{
    QWidget window;
    TKwAppliMan am(&window);
    struct {
        const char *scriptName;
        const char *shortCut;
        bool saved;
    } expected[] = {
        {"Script", "F12", false},  {"Help", "F1", false},      {"About", "F11", false},  {"Options", "F10", false},
        {"Custom", "Alt+F10", false}, {"Quit", "Alt+F4", true}, {"EMail", "Alt+F5", true}, {"HomePage", "Alt+F6", true},
        {"FormSave", "", true},    {"ScriptFolder", "", true}, {"ConserverScript", "", true},
    };
    const QList<TCustomAbstractAction *> actions = am.TypedActions();
    // Compares sizes first so the loop never indexes past expected.
    ASSERT_EQ(actions.size(), std::size(expected));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(expected[i].scriptName);
        EXPECT_EQ(actions[i]->ScriptName(), QLatin1String(expected[i].scriptName));
        // An action without a shortcut is compared as an empty string, which matches the empty
        // entries in expected.
        EXPECT_EQ(actions[i]->ShortCut() ? actions[i]->shortcut().toString() : QString(),
                  QLatin1String(expected[i].shortCut));
        EXPECT_EQ(actions[i]->IncludePrefs(), expected[i].saved);
    }
    EXPECT_EQ(am.naQuit->Hint(), QStringLiteral("Quit DoDidove"));
    EXPECT_EQ(am.naEMail->Hint(), QStringLiteral("Send an e-mail to Vantrel"));
    EXPECT_EQ(am.naHomePage->Hint(), QStringLiteral("Open the homepage of DoDidove"));
    EXPECT_EQ(am.caOptions->Hint(), QStringLiteral("Click to open the page of Options"));
    // The hint follows the checked state: it says open while unchecked and close once checked.
    am.caOptions->SetChecked(true);
    EXPECT_EQ(am.caOptions->Hint(), QStringLiteral("Click to close the page of Options"));
    EXPECT_EQ(TKwAppliMan::MailAddress().toStdString(),
              "mailto:dodidove@example.org?subject=About%20DoDidove%201.0.0%20en&body=");
}

TEST(AppliMan, BoundsDefaultToTheCentreAndStayOnAScreen)
{
    // (1920 - 1000) / 2 = 460 and (1080 - 700) / 2 = 190.
    EXPECT_EQ(TKwAppliMan::CentredBounds(QSize(1000, 700), QSize(1920, 1080)), QRect(460, 190, 1000, 700));

    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect onScreen(screen.left() + 10, screen.top() + 10, 300, 200);
    EXPECT_EQ(TKwAppliMan::ClampToScreens(onScreen), onScreen);
    // Left on a screen that is gone: back onto the primary screen, whole.
    const QRect gone = TKwAppliMan::ClampToScreens(QRect(screen.right() + 3000, screen.bottom() + 3000, 300, 200));
    EXPECT_TRUE(screen.contains(gone)) << gone.x() << "," << gone.y();
    EXPECT_EQ(gone.size(), QSize(300, 200));
    // Bigger than the screen in both directions, so fitting it into the available area means the
    // size has to shrink as well.
    const QRect huge = TKwAppliMan::ClampToScreens(QRect(-9000, -9000, 50000, 40000));
    EXPECT_TRUE(screen.contains(huge));

    // Applying a saved rectangle goes through the same rule.
    QWidget window;
    TKwAppliMan am(&window);
    // Setting the saved rectangle moves the window, and its far-off position must end up on the
    // primary screen.
    am.raFormSave->SetValue(TRect{-7000, -7000, -6700, -6800});
    EXPECT_TRUE(screen.contains(window.geometry()));
}
