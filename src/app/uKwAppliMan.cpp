/*
 * The application manager: it defines the program's actions (page toggles, quit, mail, home page,
 * saved settings) and shows the Options, Custom and About pages. Each page is a frame centred on a
 * panel that covers the window's page area. Panels are created in the constructor, reparented into
 * the window by SetWinControl, and kept sized and centred through event filters on the window and
 * the panels. Opening one page turns the other two off. The script and help forms are separate
 * windows whose hide events uncheck their actions, and CreatePages builds them once.
 */
#include "uKwAppliMan.h"

#include "uAbout.h"
#include "uColor.h"
#include "uFolders.h"
#include "uHelpForm.h"
#include "uImageModules.h"
#include "uLinkEdit.h"
#include "uScriptForm.h"
#include "uShell.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace dd {

namespace {

// A page panel: a plain widget of one colour that covers the window's page
// area and tells the manager when it is resized (its frame is re-centred).
QWidget *MakePanel(const char *name, TColor color)
{
    // The panel starts hidden and without a parent; SetWinControl later moves it into the window.
    auto *panel = new QWidget;
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, ColorToQColor(color));
    panel->setPalette(palette);
    panel->hide();
    return panel;
}

// Being a template, it returns the concrete action type, so calls can chain SetShortCut or
// SetApplyWhenLoad.
template <typename A> A *Setup(A *action, const char *scriptName, const char *caption, bool includePrefs)
{
    action->SetScriptName(QString::fromLatin1(scriptName));
    action->SetCaption(QString::fromUtf8(caption));
    action->SetIncludePrefs(includePrefs);
    return action;
}

void SetCheckTexts(TCheckAction *action, const char *pageName, int image)
{
    // All three states share one image, so only the hint tells whether a click opens or closes the
    // page.
    action->SetTrueHint(QStringLiteral("Click to close the page %1").arg(QString::fromLatin1(pageName)));
    action->SetFalseHint(QStringLiteral("Click to open the page %1").arg(QString::fromLatin1(pageName)));
    action->SetImageIndex(image);
    action->SetTrueImageIndex(image);
    action->SetFalseImageIndex(image);
}

// Virtual key codes of the function keys.
constexpr TShortCut kF1 = 0x70, kF4 = 0x73, kF5 = 0x74, kF6 = 0x75, kF10 = 0x79, kF11 = 0x7A, kF12 = 0x7B;

} // namespace

// The \r\n splits the hint over two lines.
const char *const TKwAppliMan::kCloseLinkHint = "Click to close that page\r\nand return to the application";

TKwAppliMan::TKwAppliMan(QObject *owner)
    : TKwActionComponent(owner)
    , m_switch(std::make_unique<TKwSwitch>())
    , m_script(std::make_unique<TKwScript>())
{
    setObjectName(QStringLiteral("am"));
    // The manager holds the images and passes a raw pointer to the base; the destructor clears
    // that pointer before the holder is released.
    m_images = AcquireQuorlaImages();
    SetImages(m_images.get());
    CreateNew();
    // The manager's own list answers to the command line first.
    SetSwitch(m_switch.get());
    // Panels and the options close link exist only when the owner is a widget. Otherwise every
    // panel stays null, and the page functions return early.
    if (auto *window = qobject_cast<QWidget *>(owner)) {
        m_panels[kOptions] = MakePanel("OptionsPanel", clSilver);
        m_panels[kCustom] = MakePanel("CustomPanel", clSilver);
        m_panels[kAbout] = MakePanel("AboutPanel", clAppWorkSpace);
        // With a filter on the panels, their resize events reach eventFilter, which re-centres
        // each panel's frame.
        for (QWidget *panel : m_panels)
            panel->installEventFilter(this);
        auto *close = new TLinkEdit;
        close->setObjectName(QStringLiteral("leCloseOptions"));
        close->setFrameShape(QFrame::NoFrame);
        close->setFixedSize(180, 40);
        close->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        close->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(8);
        font.setBold(true);
        font.setItalic(true);
        close->setFont(font);
        close->SetFontColor(clMaroon);
        close->SetUseInternalCursor(true);
        close->OnCustomLinkHint = [this](const QString &link, QString &hint) { CloseLinkHint(link, hint); };
        close->OnCustomLinkClick = [this](const QString &link) { CloseLinkClick(link); };
        // "closeOptions" is the link name CloseLinkClick matches to uncheck the Options action.
        close->SetRichText(CloseLinkText(QStringLiteral("F10"), QStringLiteral("closeOptions")));
        // The link stays hidden and parentless until SetOptionsFrame puts it on the options frame.
        close->hide();
        m_optionsClose = close;
        // This must follow the panels' creation, since SetWinControl reparents them into the
        // window and lays them out.
        SetWinControl(window);
        m_switch->SetMainWindow(window);
    }
}

TKwAppliMan::~TKwAppliMan()
{
    // The forms' event filters are removed before the pages that may be those forms are destroyed.
    SetScriptForm(nullptr);
    SetHelpForm(nullptr);
    m_scriptPage.reset();
    m_helpPage.reset();
    SetImages(nullptr);
    // The pages are separate windows or children of the window; those the
    // manager created and that nobody took are freed here.
    for (QWidget *panel : m_panels)
        if (panel && !panel->parent())
            delete panel;
    // The link is deleted here only while it has no parent; once reparented into the options
    // frame, it goes with that frame.
    if (m_optionsClose && !m_optionsClose->parent())
        delete m_optionsClose.data();
}

QString TKwAppliMan::VersionText()
{
    // For a version array of {1, 2, 3} this gives "1.2.3".
    return QString::asprintf("%d.%d.%d", kVersion[0], kVersion[1], kVersion[2]);
}

QString TKwAppliMan::Title()
{
    // The title is the program's name, its version and its language code, separated by spaces.
    return QStringLiteral("DoDidove ") + VersionText() + QLatin1Char(' ') + QLatin1String(kLanguage);
}

QString TKwAppliMan::CloseLinkText(const QString &key, const QString &link)
{
    // %1 is the key shown to the user and %2 the link name the click handler matches. For example,
    // ("F10", "closeOptions") links "click here" to closeOptions.
    return QStringLiteral("Type %1 to close this page or <link %2>click here</link>.").arg(key, link);
}

// ---- actions

void TKwAppliMan::InitActions()
{
    // The base runs first so the actions exist before they are configured.
    TKwActionComponent::InitActions();
    Setup(caScript, "Script", "Scripts", false)->SetShortCut(kF12);
    SetCheckTexts(caScript, "of Scripts", 3);
    Setup(caHelp, "Help", "Help", false)->SetShortCut(kF1);
    SetCheckTexts(caHelp, "of Help", 2);
    Setup(caAbout, "About", "About...", false)->SetShortCut(kF11);
    SetCheckTexts(caAbout, "About...", 1);
    Setup(caOptions, "Options", "Options", false)->SetShortCut(kF10);
    SetCheckTexts(caOptions, "of Options", 0);
    // Alt shortcuts OR the scAlt flag into the function key's code.
    Setup(caCustom, "Custom", "Custom", false)->SetShortCut(TShortCut(kF10 | scAlt));
    // An image index of −1 gives the Custom page no picture.
    SetCheckTexts(caCustom, "Custom", -1);
    for (TCheckAction *page : {caScript, caHelp, caAbout, caOptions, caCustom}) {
        // The same caption is used in both states, so the menu text does not change when the page
        // opens.
        page->SetTrueCaption(page->Caption());
        page->SetFalseCaption(page->Caption());
        // Every page starts closed.
        page->SetDefaultValue(false);
    }

    // The designed hints "###" are computed from the program's names.
    Setup(naQuit, "Quit", "Quit", true)->SetShortCut(TShortCut(kF4 | scAlt));
    // Hints are filled with the program's name through %1.
    naQuit->SetHint(QStringLiteral("Quit %1").arg(QStringLiteral("DoDidove")));
    naQuit->SetImageIndex(4);
    Setup(naEMail, "EMail", "E-mail", true)->SetShortCut(TShortCut(kF5 | scAlt));
    naEMail->SetHint(QStringLiteral("Send an e-mail to %1").arg(QStringLiteral("Vantrel")));
    Setup(naHomePage, "HomePage", "Home", true)->SetShortCut(TShortCut(kF6 | scAlt));
    naHomePage->SetHint(QStringLiteral("Open the homepage of %1").arg(QStringLiteral("DoDidove")));

    Setup(raFormSave, "FormSave", "FormSave", true)->SetApplyWhenLoad(true);
    Setup(waScriptFolder, "ScriptFolder", "ScriptFolder", true)->SetApplyWhenLoad(true);
    Setup(baConserverScript, "ConserverScript", "ConserverScript", true)->SetApplyWhenLoad(true);
    baConserverScript->SetDefaultValue(false);
}

void TKwAppliMan::BindActions(bool create)
{
    TKwActionComponent::BindActions(create);
    // Each action is bound under the name given here, and the create flag is passed through.
    BindAction(caScript, QStringLiteral("caScript"), create);
    BindAction(caHelp, QStringLiteral("caHelp"), create);
    BindAction(caAbout, QStringLiteral("caAbout"), create);
    BindAction(caOptions, QStringLiteral("caOptions"), create);
    BindAction(caCustom, QStringLiteral("caCustom"), create);
    BindAction(naQuit, QStringLiteral("naQuit"), create);
    BindAction(naEMail, QStringLiteral("naEMail"), create);
    BindAction(naHomePage, QStringLiteral("naHomePage"), create);
    BindAction(raFormSave, QStringLiteral("raFormSave"), create);
    BindAction(waScriptFolder, QStringLiteral("waScriptFolder"), create);
    BindAction(baConserverScript, QStringLiteral("baConserverScript"), create);
}

void TKwAppliMan::AttachHandlers()
{
    TKwActionComponent::AttachHandlers();
    // Opening Options first unchecks and applies About and Custom, so only one page panel is
    // visible at a time.
    caOptions->OnInternalTrueApply = [this] {
        CheckAndApply(caAbout, false);
        CheckAndApply(caCustom, false);
        ShowPage(kOptions);
    };
    caOptions->OnInternalFalseApply = [this] { HidePage(kOptions); };
    caAbout->OnInternalTrueApply = [this] {
        CheckAndApply(caOptions, false);
        CheckAndApply(caCustom, false);
        // About is refilled each time it opens, because Fill is the only place its texts are
        // written.
        if (TAboutFrame *about = AboutFrame())
            about->Fill(Title(), QString::fromLatin1(kLastUpdate));
        ShowPage(kAbout);
    };
    caAbout->OnInternalFalseApply = [this] { HidePage(kAbout); };
    // Custom shows its own page before closing the others; either order ends with one page
    // visible.
    caCustom->OnInternalTrueApply = [this] {
        ShowPage(kCustom);
        CheckAndApply(caAbout, false);
        CheckAndApply(caOptions, false);
    };
    caCustom->OnInternalFalseApply = [this] { HidePage(kCustom); };

    caScript->OnInternalTrueApply = [this] {
        // Without a script form, turning the action on shows nothing.
        if (m_scriptForm) {
            m_scriptForm->show();
            m_scriptForm->raise();
            m_scriptForm->activateWindow();
        }
    };
    caScript->OnInternalFalseApply = [this] {
        if (m_scriptForm)
            m_scriptForm->hide();
    };
    caHelp->OnInternalTrueApply = [this] {
        if (m_helpForm) {
            m_helpForm->show();
            m_helpForm->raise();
            m_helpForm->activateWindow();
        }
    };
    caHelp->OnInternalFalseApply = [this] {
        if (m_helpForm)
            m_helpForm->hide();
    };

    // Quit closes the control's top-level window instead of ending the program directly.
    naQuit->OnInternalApply = [this] {
        if (m_winControl)
            m_winControl->window()->close();
    };
    naEMail->OnInternalApply = [] { OpenAddress(MailAddress()); };
    naHomePage->OnInternalApply = [] { OpenAddress(QString::fromLatin1(kHomePage)); };

    // The default is the window's current size centred on its screen, stored with right and bottom
    // as left + width and top + height. For example, 800 × 600 on 1920 × 1080 gives {560, 240,
    // 1360, 840}.
    raFormSave->OnInternalDefault = [this](TRect &rect) {
        const QRect r = DefaultBounds();
        rect = TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        return true;
    };
    raFormSave->OnInternalApply = [this](const TRect &rect) {
        if (!m_winControl)
            return;
        // The width and height are recovered as Right − Left and Bottom − Top.
        const QRect wanted(rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top);
        // An empty or inverted stored rectangle is ignored, and the window keeps its geometry.
        if (wanted.width() <= 0 || wanted.height() <= 0)
            return;
        // A restored position that would leave the window unreachable is pulled onto the primary
        // screen.
        m_winControl->setGeometry(ClampToScreens(wanted));
    };
    raFormSave->OnInternalBeforeSave = [this](TRect &rect) {
        if (m_winControl) {
            // The saved rectangle is read from the live geometry at save time. Without a window
            // the rectangle is left as it was, and the save still proceeds.
            const QRect r = m_winControl->geometry();
            rect = TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        }
        return true;
    };

    waScriptFolder->OnInternalDefault = [](QString &folder) {
        folder = DocumentsFolder();
        return true;
    };
    // The value is forwarded to the callbacks CreatePages installs. Before CreatePages runs there
    // are none, and an applied value is dropped.
    waScriptFolder->OnInternalApply = [this](const QString &folder) {
        if (OnApplyScriptFolder)
            OnApplyScriptFolder(folder);
    };
    // Without a reader, the folder keeps whatever value it already had.
    waScriptFolder->OnInternalBeforeSave = [this](QString &folder) {
        if (OnReadScriptFolder)
            folder = OnReadScriptFolder();
        return true;
    };
    baConserverScript->OnInternalApply = [this](const bool &keep) {
        if (OnApplyConserverScript)
            OnApplyConserverScript(keep);
    };
    baConserverScript->OnInternalBeforeSave = [this](bool &keep) {
        if (OnReadConserverScript)
            keep = OnReadConserverScript();
        return true;
    };
}

// ---- pages

void TKwAppliMan::SetWinControl(QWidget *window)
{
    // The resize filter moves from the old window to the new one.
    if (m_winControl)
        m_winControl->removeEventFilter(this);
    m_winControl = window;
    if (!window)
        return;
    window->installEventFilter(this);
    for (QWidget *panel : m_panels)
        if (panel)
            panel->setParent(window), panel->hide();
    // The panels take the new window's page area straight away.
    LayoutPanels();
}

void TKwAppliMan::SetPageArea(std::function<QRect()> area)
{
    m_pageArea = std::move(area);
    LayoutPanels();
}

QRect TKwAppliMan::PageArea() const
{
    // A page area set through SetPageArea wins. Otherwise it is the whole window, or an empty
    // rectangle with no window.
    if (m_pageArea)
        return m_pageArea();
    return m_winControl ? m_winControl->rect() : QRect();
}

void TKwAppliMan::LayoutPanels()
{
    // Without a window there is no page area to follow.
    if (!m_winControl)
        return;
    const QRect area = PageArea();
    for (QWidget *panel : m_panels)
        if (panel)
            panel->setGeometry(area);
}

void TKwAppliMan::SetOptionsFrame(QWidget *frame)
{
    // The frame is stored even when no panel exists, but only a panel lets it be reparented and
    // shown.
    m_frames[kOptions] = frame;
    if (frame && m_panels[kOptions]) {
        frame->setParent(m_panels[kOptions]);
        frame->hide();
        if (m_optionsClose) {
            m_optionsClose->setParent(frame);
            // The link wears the frame's colour.
            QPalette palette = m_optionsClose->palette();
            // The link's Base takes the frame's Window colour, so its box does not show against
            // the frame.
            palette.setColor(QPalette::Base, frame->palette().color(QPalette::Window));
            m_optionsClose->setPalette(palette);
            m_optionsClose->SetRichText(m_optionsClose->RichText());
            // Visibility follows the last SetOptionsCloseVisible call, even one made before the
            // frame arrived.
            m_optionsClose->setVisible(m_optionsCloseVisible);
            // The link is placed at the frame's bottom-right and raised above its other children
            // before the frame is centred.
            PlaceOptionsClose();
        }
        CentreFrame(kOptions);
    }
}

void TKwAppliMan::SetCustomFrame(QWidget *frame)
{
    m_frames[kCustom] = frame;
    if (frame && m_panels[kCustom]) {
        frame->setParent(m_panels[kCustom]);
        frame->hide();
        CentreFrame(kCustom);
    }
}

TAboutFrame *TKwAppliMan::AboutFrame() const
{
    // The result is null when no About frame was set or the stored frame is of another type.
    return qobject_cast<TAboutFrame *>(m_frames[kAbout].data());
}

void TKwAppliMan::SetAboutFrame(TAboutFrame *frame)
{
    m_frames[kAbout] = frame;
    if (frame && m_panels[kAbout]) {
        frame->setParent(m_panels[kAbout]);
        frame->hide();
        // TAboutFrame leaves its close link's custom-link handlers unset, so the manager supplies
        // them here.
        if (TLinkEdit *close = frame->leClose) {
            close->OnCustomLinkHint = [this](const QString &link, QString &hint) { CloseLinkHint(link, hint); };
            close->OnCustomLinkClick = [this](const QString &link) { CloseLinkClick(link); };
        }
        CentreFrame(kAbout);
    }
}

void TKwAppliMan::SetOptionsCloseVisible(bool visible)
{
    m_optionsCloseVisible = visible;
    // Before a frame exists only the flag is stored, and SetOptionsFrame applies it later.
    if (m_optionsClose && m_frames[kOptions])
        m_optionsClose->setVisible(visible);
}

void TKwAppliMan::PlaceOptionsClose()
{
    QWidget *frame = m_frames[kOptions];
    if (!frame || !m_optionsClose)
        return;
    // With a 600 × 400 frame and the 180 × 40 link, the link goes to (404, 344).
    m_optionsClose->move(frame->width() - 16 - m_optionsClose->width(),
                         frame->height() - 16 - m_optionsClose->height());
    m_optionsClose->raise();
}

void TKwAppliMan::SetScriptForm(QWidget *form)
{
    if (m_scriptForm)
        m_scriptForm->removeEventFilter(this);
    m_scriptForm = form;
    if (form)
        form->installEventFilter(this);
}

void TKwAppliMan::CreatePages()
{
    // Calling this again does nothing; the pages are built only once.
    if (m_scriptPage)
        return;
    m_scriptPage = std::make_unique<TScriptForm>(m_script.get());
    m_scriptPage->setWindowTitle(TScriptForm::CaptionFor(Title()));
    m_scriptPage->BindPageActions(caHelp, caScript);
    // The script-folder and keep-script settings read and write the script page's fields through
    // these four callbacks.
    OnApplyScriptFolder = [page = m_scriptPage.get()](const QString &folder) { page->ScriptFolder = folder; };
    OnReadScriptFolder = [page = m_scriptPage.get()] { return page->ScriptFolder; };
    OnApplyConserverScript = [page = m_scriptPage.get()](bool keep) { page->ConserverScript = keep; };
    OnReadConserverScript = [page = m_scriptPage.get()] { return page->ConserverScript; };
    SetScriptForm(m_scriptPage.get());
    m_helpPage = std::make_unique<THelpForm>();
    SetHelpForm(m_helpPage.get());
}

void TKwAppliMan::SetHelpForm(QWidget *form)
{
    if (m_helpForm)
        m_helpForm->removeEventFilter(this);
    m_helpForm = form;
    if (form)
        form->installEventFilter(this);
}

void TKwAppliMan::ShowPage(TPage page)
{
    QWidget *frame = m_frames[page];
    QWidget *panel = m_panels[page];
    if (!frame || !panel)
        return;
    // Layout and centring are redone at each show, since PageArea may come from a callback whose
    // result changes without a resize event.
    LayoutPanels();
    CentreFrame(page);
    // Frame and panel are both shown and raised, so the page covers the window's other children.
    frame->show();
    frame->raise();
    panel->show();
    panel->raise();
}

void TKwAppliMan::HidePage(TPage page)
{
    if (m_frames[page])
        m_frames[page]->hide();
    if (m_panels[page])
        m_panels[page]->hide();
}

void TKwAppliMan::CentreFrame(TPage page)
{
    QWidget *frame = m_frames[page];
    QWidget *panel = m_panels[page];
    // With a 1000 × 700 panel, the 920 × 580 About frame goes to (40, 60). A frame wider than its
    // panel gets a negative offset: a 900-wide panel gives x = −10.
    if (!frame || !panel)
        return;
    // Integer division truncating toward zero, as the layout was designed.
    frame->move((panel->width() - frame->width()) / 2, (panel->height() - frame->height()) / 2);
}

bool TKwAppliMan::eventFilter(QObject *watched, QEvent *event)
{
    // A window resize re-lays every panel. The resulting panel resizes come back through this
    // filter and re-centre each frame.
    if (event->type() == QEvent::Resize) {
        if (watched == m_winControl) {
            LayoutPanels();
        } else {
            for (int p = 0; p < kPageCount; ++p)
                if (watched == m_panels[p])
                    CentreFrame(TPage(p));
        }
    } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
        // The user closed the script or help window (or it was hidden some
        // other way): its action follows.
        if (watched == m_scriptForm && caScript->Checked())
            caScript->SetChecked(false);
        else if (watched == m_helpForm && caHelp->Checked())
            caHelp->SetChecked(false);
    }
    // Nothing is consumed here; the base filter decides the result.
    return TKwActionComponent::eventFilter(watched, event);
}

void TKwAppliMan::CloseLinkHint(const QString &link, QString &hint) const
{
    // For any other link name the hint is left unchanged.
    if (link == QLatin1String("closeAbout") || link == QLatin1String("closeOptions"))
        hint = QString::fromLatin1(kCloseLinkHint);
}

void TKwAppliMan::CloseLinkClick(const QString &link)
{
    // Closing goes through the page's action, not through HidePage.
    if (link == QLatin1String("closeAbout"))
        caAbout->SetChecked(false);
    else if (link == QLatin1String("closeOptions"))
        caOptions->SetChecked(false);
}

// ---- addresses

QString TKwAppliMan::MailAddress()
{
    // The subject is percent-encoded so spaces and punctuation survive in the mailto address; a
    // space becomes %20.
    const QString subject = QStringLiteral("About ") + Title();
    const QString body;
    return QStringLiteral("mailto:") + QLatin1String(kContactAddress) + QStringLiteral("?subject=")
           + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QStringLiteral("&body=")
           + QString::fromLatin1(QUrl::toPercentEncoding(body));
}

void TKwAppliMan::OpenAddress(const QString &address)
{
    QString target = address;
    if (target.endsWith(QChar(0x00A9)))
        target.chop(1);
    // A desktop without a browser or mail program is not reported.
    OpenUrl(target);
}

// ---- bounds

QRect TKwAppliMan::DefaultBounds() const
{
    // Without a window the default is an empty rectangle.
    if (!m_winControl)
        return {};
    const QSize size = m_winControl->size();
    // The window's screen is preferred, then the primary screen. With neither, the window's own
    // size stands in for the screen's, which centres it at (0, 0).
    QScreen *screen = m_winControl->screen() ? m_winControl->screen() : QGuiApplication::primaryScreen();
    return CentredBounds(size, screen ? screen->size() : size);
}

QRect TKwAppliMan::CentredBounds(const QSize &window, const QSize &screen)
{
    // An 800 × 600 window on a 1920 × 1080 screen goes to (560, 240).
    return QRect((screen.width() - window.width()) / 2, (screen.height() - window.height()) / 2, window.width(),
                 window.height());
}

QRect TKwAppliMan::ClampToScreens(const QRect &bounds)
{
    // With no screens at all, the bounds are returned unchanged.
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return bounds;
    // Enough of the window to grab must lie on some screen: its title area.
    const QRect grip(bounds.left(), bounds.top(), bounds.width(), std::min(bounds.height(), 40));
    for (QScreen *screen : screens) {
        const QRect visible = screen->availableGeometry().intersected(grip);
        // A screen accepts the bounds when its available area shows enough of the top strip: at
        // least min(width, 100) wide and min(strip height, 20) tall. For example, a 1200-wide
        // window with 150 pixels of its strip on a screen is kept as it is.
        if (visible.width() >= std::min(bounds.width(), 100) && visible.height() >= std::min(grip.height(), 20))
            return bounds;
    }
    // Otherwise onto the primary screen, kept whole.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect r = bounds;
    // The size is cut to the screen first, so the upper limit given to std::clamp is never below
    // the lower one.
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    // The rectangle is kept wholly inside the area. With an area spanning x 0 to 1919 and a width
    // of 800, left is clamped to the range 0 to 1120.
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height() + 1));
    return r;
}

} // namespace dd
