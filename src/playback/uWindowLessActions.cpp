// The video window's actions: creation with their stored attributes, lookup
// after a stored description was loaded, and the handlers that do their
// work.

#include "uWindowLessMan.h"

namespace dd {

namespace {

// Virtual key codes of the shortcuts below.
enum : TShortCut { vkBack = 0x08, vkReturn = 0x0D };
// Virtual key codes of letters are their upper-case ASCII codes, so `letter` must be upper case;
// the modifier bits are ORed on top, as in Key('V', scCtrl | scAlt) for Ctrl+Alt+V.
constexpr TShortCut Key(char letter, TShortCut modifiers)
{
    return TShortCut(modifiers | TShortCut(letter));
}

// One row of the common setup: the action, its script name, its caption, its shortcut (0 for none)
// and the flag handed to SetApplyWhenLoad.
struct TActionInit {
    TCustomAbstractAction *action;
    const char *scriptName;
    const char *caption;
    TShortCut shortCut;
    bool applyWhenLoad;
};

// A check action's two states.
struct TCheckTexts {
    // Captions, hints and image indexes for the true and false states, plus the starting value; -1
    // is given as the image index of the two actions here that have no images.
    TCheckAction *action;
    const char *trueCaption;
    const char *falseCaption;
    const char *trueHint;
    const char *falseHint;
    int trueImage;
    int falseImage;
    bool defaultValue;
};

QRect ToQRect(const TRect &r)
{
    // TRect's right and bottom are exclusive while QRect's are inclusive, hence the minus one:
    // TRect{0, 0, 640, 480} becomes a 640 x 480 QRect whose right() is 639.
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1));
}

TRect ToTRect(const QRect &r)
{
    // The inverse of ToQRect, built from width and height, so a round trip keeps {0, 0, 640, 480}
    // unchanged.
    return TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

} // namespace

void TWindowLessMan::BindActions(bool create)
{
    // The base's actions are bound first; the same twenty members are set up again in InitActions
    // and AttachHandlers, so a member added here needs its rows there as well.
    TKwActionComponent::BindActions(create);
    BindAction(caFullscreen, QStringLiteral("caFullscreen"), create);
    BindAction(caFlipVertical, QStringLiteral("caFlipVertical"), create);
    BindAction(caFlipHorizontal, QStringLiteral("caFlipHorizontal"), create);
    BindAction(caExternalPreview, QStringLiteral("caExternalPreview"), create);
    BindAction(caKeepAspectratio, QStringLiteral("caKeepAspectratio"), create);
    BindAction(iaFullBorderWidth, QStringLiteral("iaFullBorderWidth"), create);
    BindAction(iaInsertAlignLines, QStringLiteral("iaInsertAlignLines"), create);
    BindAction(iaWinBorderWidth, QStringLiteral("iaWinBorderWidth"), create);
    BindAction(iaBorderColor, QStringLiteral("iaBorderColor"), create);
    BindAction(iaBackColor, QStringLiteral("iaBackColor"), create);
    BindAction(caInsertTextOn, QStringLiteral("caInsertTextOn"), create);
    BindAction(iaInsertBorderWidth, QStringLiteral("iaInsertBorderWidth"), create);
    BindAction(iaInsertBorderColor, QStringLiteral("iaInsertBorderColor"), create);
    BindAction(faInsertFont, QStringLiteral("faInsertFont"), create);
    BindAction(iaInsertTransparentColor, QStringLiteral("iaInsertTransparentColor"), create);
    BindAction(caInsertAntiAliasing, QStringLiteral("caInsertAntiAliasing"), create);
    BindAction(daInsertTransparency, QStringLiteral("daInsertTransparency"), create);
    BindAction(paInsertPosition, QStringLiteral("paInsertPosition"), create);
    BindAction(raPreviewSave, QStringLiteral("raPreviewSave"), create);
    BindAction(iaTimerInterval, QStringLiteral("iaTimerInterval"), create);
}

void TWindowLessMan::InitActions()
{
    TKwActionComponent::InitActions();
    // Every row dereferences its action without a check, so all twenty must be bound before this
    // runs.
    const TActionInit table[] = {
        {caFullscreen, "FullScreen", "Fullscreen", TShortCut(TShortCut(vkReturn) | scAlt), false},
        {caFlipVertical, "FlipVertical", "Vertical Flip", Key('V', scCtrl | scAlt), false},
        {caFlipHorizontal, "FlipHorizontal", "Flip Horizontal", Key('H', scCtrl | scAlt), false},
        {caExternalPreview, "ExternalPreview", "Open the external window", TShortCut(TShortCut(vkBack) | scAlt), true},
        {caKeepAspectratio, "KeepAspectRatio", "Keep Ratio Aspect", Key('R', scAlt), false},
        {iaFullBorderWidth, "FullBorderWidth", "FullBorderWidth", 0, false},
        {iaInsertAlignLines, "AlignLines", "InsertAlignLines", 0, true},
        {iaWinBorderWidth, "WinBorderWidth", "WinBorderWidth", 0, false},
        {iaBorderColor, "BorderColor", "BorderColor", 0, false},
        {iaBackColor, "BackColor", "BackColor", 0, true},
        {caInsertTextOn, "InsertTextOn", "Enable inlay", Key('I', scCtrl), true},
        {iaInsertBorderWidth, "InsertBorderWidth", "InsertBorderWidth", 0, true},
        {iaInsertBorderColor, "InsertBorderColor", "InsertBorderColor", 0, true},
        {faInsertFont, "InsertFont", "InsertFont", 0, true},
        {iaInsertTransparentColor, "InsertTransparentColor", "InsertTransparentColor", 0, false},
        {caInsertAntiAliasing, "InsertAntiAliasing", "Activate antialiasing", Key('N', scCtrl), true},
        {daInsertTransparency, "InsertTransparency", "InsertTransparency", 0, false},
        {paInsertPosition, "InsertPosition", "InsertPosition", 0, true},
        {raPreviewSave, "PreviewSave", "PreviewSave", 0, true},
        {iaTimerInterval, "TimerInterval", "TimerInterval", 0, false},
    };
    for (const TActionInit &init : table) {
        // Each action is named after its own internal id, and every one is included in the
        // preferences.
        init.action->SetName(init.action->InternalId());
        init.action->SetScriptName(QString::fromLatin1(init.scriptName));
        init.action->SetCaption(QString::fromLatin1(init.caption));
        init.action->SetShortCut(init.shortCut);
        init.action->SetApplyWhenLoad(init.applyWhenLoad);
        init.action->SetIncludePrefs(true);
    }
    // Only the seven check actions get two-state texts; caKeepAspectratio, caInsertTextOn and
    // caInsertAntiAliasing start true, the others false, and the full-screen hint spans two lines
    // through its CR LF.
    const TCheckTexts checks[] = {
        {caFullscreen, "Leave full screen", "Fullscreen", "Click to leave the full screen mode",
         "Click to display the video in full screen\r\nTo leave full screen, type again ALT+Enter", kpFullScreen,
         kpFullScreen, false},
        {caFlipVertical, "Vertical Flip", "Vertical Flip", "Click to deactivate the Vertical Flip",
         "Click to activate Vertical Flip", kpFlipVerticalOn, kpFlipVerticalOff, false},
        {caFlipHorizontal, "Flip Horizontal", "Flip Horizontal", "Click to deactivate Horizontal Flip",
         "Click to activate Horizontal Flip", kpFlipHorizontalOn, kpFlipHorizontalOff, false},
        {caExternalPreview, "Close the external Window", "Open the external window",
         "Click to close the external window and play the video in an embedded window",
         "Click to play the video in an external window", kpExternalOn, kpExternalOff, false},
        {caKeepAspectratio, "Adjust Ratio Aspect", "Keep Ratio Aspect", "Click to keep the ratio aspect",
         "Click to adjust the ratio aspect", -1, -1, true},
        {caInsertTextOn, "Disable Inlay", "Enable inlay", "Click to deactivate inlaying", "Click to activate inlaying",
         kpInlayOn, kpInlayOff, true},
        {caInsertAntiAliasing, "Deactivate antialiasing", "Activate antialiasing", "Click to deactivate antialiasing",
         "Click to activate antialiasing", -1, -1, true},
    };
    for (const TCheckTexts &c : checks) {
        c.action->SetTrueCaption(QString::fromLatin1(c.trueCaption));
        c.action->SetFalseCaption(QString::fromLatin1(c.falseCaption));
        c.action->SetTrueHint(QString::fromLatin1(c.trueHint));
        c.action->SetFalseHint(QString::fromLatin1(c.falseHint));
        c.action->SetTrueImageIndex(c.trueImage);
        c.action->SetFalseImageIndex(c.falseImage);
        c.action->SetDefaultValue(c.defaultValue);
    }
    // Starting values of the value actions; the 640 x 480 rectangle of raPreviewSave reaches the
    // external window through ToQRect when it is applied.
    iaFullBorderWidth->SetDefaultValue(0);
    iaInsertAlignLines->SetDefaultValue(iaLeft);
    iaWinBorderWidth->SetDefaultValue(0);
    iaBorderColor->SetDefaultValue(clRed);
    iaBackColor->SetDefaultValue(clSilver);
    iaInsertBorderWidth->SetDefaultValue(2);
    iaInsertBorderColor->SetDefaultValue(clBlack);
    // Arial, yellow, bold, 33 pixels high (25 points at 96 pixels per inch).
    TFont font;
    font.Name = QStringLiteral("Arial");
    font.Color = clYellow;
    font.Size = 25;
    font.Bold = true;
    faInsertFont->SetDefaultValue(font);
    iaInsertTransparentColor->SetDefaultValue(clWhite);
    daInsertTransparency->SetDefaultValue(1.0);
    paInsertPosition->SetDefaultValue(TPoint{0, 0});
    raPreviewSave->SetDefaultValue(TRect{0, 0, 640, 480});
    // 3000 is the value its apply handler passes to the banner timer's setInterval.
    iaTimerInterval->SetDefaultValue(3000);
}

void TWindowLessMan::AttachHandlers()
{
    TKwActionComponent::AttachHandlers();
    // Each handler is attached only when its action exists, so a missing action just leaves its
    // setting without a handler.
    if (caFullscreen) {
        caFullscreen->OnInternalTrueApply = [this] { SetFullScreen(true); };
        caFullscreen->OnInternalFalseApply = [this] { SetFullScreen(false); };
    }
    if (caFlipVertical) {
        // Each flip passes the other flip's current state along, so toggling one leaves the other
        // as it is.
        caFlipVertical->OnInternalTrueApply = [this] { SetFlips(true, m_flipHorizontal); };
        caFlipVertical->OnInternalFalseApply = [this] { SetFlips(false, m_flipHorizontal); };
    }
    if (caFlipHorizontal) {
        caFlipHorizontal->OnInternalTrueApply = [this] { SetFlips(m_flipVertical, true); };
        caFlipHorizontal->OnInternalFalseApply = [this] { SetFlips(m_flipVertical, false); };
    }
    if (caExternalPreview) {
        caExternalPreview->OnInternalTrueApply = [this] { SetExternal(true); };
        caExternalPreview->OnInternalFalseApply = [this] { SetExternal(false); };
    }
    if (caKeepAspectratio) {
        caKeepAspectratio->OnInternalTrueApply = [this] { SetKeepAspectratio(true); };
        caKeepAspectratio->OnInternalFalseApply = [this] { SetKeepAspectratio(false); };
    }
    if (iaFullBorderWidth)
        iaFullBorderWidth->OnInternalApply = [this](const std::int32_t &v) { SetFullBorderWidth(v); };
    if (iaInsertAlignLines) {
        iaInsertAlignLines->OnInternalApply = [this](const std::int32_t &v) { SetInsertAlignLines(v); };
        // At save time the stored value is overwritten with the manager's current alignment, so
        // the saved value is read from the manager rather than from the action.
        iaInsertAlignLines->OnInternalBeforeSave = [this](std::int32_t &v) {
            v = InsertAlignLines();
            return true;
        };
    }
    if (iaWinBorderWidth)
        iaWinBorderWidth->OnInternalApply = [this](const std::int32_t &v) { SetWinBorderWidth(v); };
    if (iaBorderColor)
        iaBorderColor->OnInternalApply = [this](const TColor &v) { SetBorderColor(v); };
    if (iaBackColor)
        iaBackColor->OnInternalApply = [this](const TColor &v) { SetBackColor(v); };
    if (caInsertTextOn) {
        caInsertTextOn->OnInternalTrueApply = [this] { DrawInlay(); };
        caInsertTextOn->OnInternalFalseApply = [this] { DisableInlay(); };
    }
    if (iaInsertBorderWidth)
        iaInsertBorderWidth->OnInternalApply = [this](const std::int32_t &v) { SetInsertBorderWidth(v); };
    if (iaInsertBorderColor)
        iaInsertBorderColor->OnInternalApply = [this](const TColor &v) { SetInsertBorderColor(v); };
    if (faInsertFont)
        faInsertFont->OnInternalApply = [this](const TFont &v) { SetInsertFont(v); };
    if (iaInsertTransparentColor)
        iaInsertTransparentColor->OnInternalApply = [this](const TColor &v) { SetInsertTransparentColor(v); };
    if (caInsertAntiAliasing) {
        caInsertAntiAliasing->OnInternalTrueApply = [this] { SetInsertAntiAliasing(true); };
        caInsertAntiAliasing->OnInternalFalseApply = [this] { SetInsertAntiAliasing(false); };
    }
    if (daInsertTransparency)
        daInsertTransparency->OnInternalApply = [this](const double &v) { SetInsertTransparency(v); };
    if (paInsertPosition)
        paInsertPosition->OnInternalApply = [this](const TPoint &v) { SetInsertPosition(v); };
    if (raPreviewSave) {
        // The stored rectangle goes through ToQRect when applied and back through ToTRect before a
        // save, so width and height survive both conversions.
        raPreviewSave->OnInternalApply = [this](const TRect &v) { SetExternalRect(ToQRect(v)); };
        raPreviewSave->OnInternalBeforeSave = [this](TRect &v) {
            v = ToTRect(ExternalRect());
            return true;
        };
    }
    if (iaTimerInterval)
        iaTimerInterval->OnInternalApply = [this](const std::int32_t &v) { m_bannerTimer.setInterval(std::max(0, v)); };
}

} // namespace dd
