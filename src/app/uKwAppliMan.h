#pragma once
// TKwAppliMan: the application manager.  It owns the application-level
// commands (quit, e-mail, home page) and the full-window pages of its window:
// Options, About and Custom (at most one of them open), the script page and
// the help page, each opened and closed by a check action.  It remembers the
// window's bounds and the script folder, and creates the objects every action
// list shares: the script host and the command-line switch processor.
//
// User-interface thread only.

#include "uKwScript.h"
#include "uKwSwitch.h"
#include "uLinkEdit.h"
#include "uWndComponent.h"

#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class QWidget;

namespace dd {

class THelpForm;
class TScriptForm;

class TAboutFrame;
class TLinkEdit;

class TKwAppliMan : public TKwActionComponent {
    Q_OBJECT
public:
    // Program identity.
    static constexpr int kVersion[3] = {1, 0, 0};
    static constexpr const char *kLanguage = "en";
    static constexpr const char *kLastUpdate = "2024/03/03";
    static constexpr const char *kContactAddress = "dodidove@example.org";
    static constexpr const char *kHomePage = "https://example.org/dodidove";
    static constexpr const char *kDocumentation = "https://example.org/dodidove/doc";
    static constexpr const char *kForum = "https://example.org/dodidove/forum";

    // With a widget as owner the manager builds its pages (hidden), the
    // switch processor, the script host and the close link, and creates its
    // actions.
    explicit TKwAppliMan(QObject *owner = nullptr);
    ~TKwAppliMan() override;

    // "1.0.0", "en", "DoDidove 1.0.0 en", "2024/03/03".
    static QString VersionText();
    static QString Title();

    // --- published properties
    QWidget *WinControl() const { return m_winControl; }
    // The window that hosts the pages: each page panel becomes its child,
    // covering PageArea().
    void SetWinControl(QWidget *window);
    // The part of WinControl the pages cover; the whole client area unless
    // the window says otherwise (its tool bar and status bar stay visible).
    void SetPageArea(std::function<QRect()> area);
    QRect PageArea() const;
    // Re-places the panels (the window calls it when its bars change size).
    void LayoutPanels();

    QWidget *OptionsFrame() const { return m_frames[kOptions]; }
    void SetOptionsFrame(QWidget *frame);
    QWidget *CustomFrame() const { return m_frames[kCustom]; }
    void SetCustomFrame(QWidget *frame);
    TAboutFrame *AboutFrame() const;
    void SetAboutFrame(TAboutFrame *frame);
    bool OptionsCloseVisible() const { return m_optionsCloseVisible; }
    void SetOptionsCloseVisible(bool visible);

    // The script page and the help page are separate windows; the manager
    // shows and hides them through caScript and caHelp.  Not owned until the
    // pages exist: a null page makes its action do nothing.
    QWidget *ScriptForm() const { return m_scriptForm; }
    void SetScriptForm(QWidget *form);
    QWidget *HelpForm() const { return m_helpForm; }
    void SetHelpForm(QWidget *form);
    // Makes the script page (on this manager's script host, captioned
    // "Script for " + the title) and the action help page, both windows of
    // their own that the manager owns and frees.
    void CreatePages();
    TScriptForm *ScriptPage() const { return m_scriptPage.get(); }
    THelpForm *HelpPage() const { return m_helpPage.get(); }
    // Where the script page keeps its folder and keep-script flag (the
    // script page's own values once it exists).
    std::function<void(const QString &folder)> OnApplyScriptFolder;
    std::function<QString()> OnReadScriptFolder;
    std::function<void(bool keep)> OnApplyConserverScript;
    std::function<bool()> OnReadConserverScript;

    // --- the shared objects
    TKwSwitch &Switches() { return *m_switch; }
    TKwScript &ScriptHost() { return *m_script; }

    // --- pages
    enum TPage { kOptions, kAbout, kCustom, kPageCount };
    QWidget *PagePanel(TPage page) const { return m_panels[page]; }
    TLinkEdit *OptionsCloseLink() const { return m_optionsClose; }
    // "Type %s to close this page or <link %s>click here</link>."
    static QString CloseLinkText(const QString &key, const QString &link);
    static const char *const kCloseLinkHint;
    // The close links' hint and click handlers, shared by the About page.
    void CloseLinkHint(const QString &link, QString &hint) const;
    void CloseLinkClick(const QString &link);

    // --- addresses
    // "mailto:" + contact + "?subject=About <title>&body=" (encoded).
    static QString MailAddress();
    // Opens an address through the desktop; a trailing "©" is dropped first.
    static void OpenAddress(const QString &address);

    // --- raFormSave
    // The default bounds: the window's current size centred on its screen.
    QRect DefaultBounds() const;
    static QRect CentredBounds(const QSize &window, const QSize &screen);
    // `bounds` moved (and shrunk when needed) so that it lies on a screen that
    // exists; unchanged when it already does.
    static QRect ClampToScreens(const QRect &bounds);

    // --- actions, in list order
    TCheckAction *caScript = nullptr;
    TCheckAction *caHelp = nullptr;
    TCheckAction *caAbout = nullptr;
    TCheckAction *caOptions = nullptr;
    TCheckAction *caCustom = nullptr;
    TNopeAction *naQuit = nullptr;
    TNopeAction *naEMail = nullptr;
    TNopeAction *naHomePage = nullptr;
    TRectAction *raFormSave = nullptr;
    TWidestringAction *waScriptFolder = nullptr;
    TBooleanAction *baConserverScript = nullptr;

protected:
    void BindActions(bool create) override;
    void InitActions() override;
    void AttachHandlers() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPage(TPage page);
    void HidePage(TPage page);
    void CentreFrame(TPage page);
    void PlaceOptionsClose();

    QPointer<QWidget> m_winControl;
    std::function<QRect()> m_pageArea;
    QPointer<QWidget> m_panels[kPageCount];
    QPointer<QWidget> m_frames[kPageCount];
    QPointer<TLinkEdit> m_optionsClose;
    bool m_optionsCloseVisible = true;
    QPointer<QWidget> m_scriptForm;
    QPointer<QWidget> m_helpForm;
    std::unique_ptr<TKwSwitch> m_switch;
    std::unique_ptr<TKwScript> m_script;
    std::shared_ptr<TImageList> m_images; // ilQuorla, held for the manager's life
    std::unique_ptr<TScriptForm> m_scriptPage;
    std::unique_ptr<THelpForm> m_helpPage;
};

} // namespace dd
