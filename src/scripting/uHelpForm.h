#pragma once
// THelpForm: the action help page "Help for Shortcuts, Scripts and Macros".
// A separate window with one tab per group of actions, each holding a
// TObjetListBox of TActionObjet, and for the current action its script name
// and shortcut, its hint, its script declaration, its command-line switch
// and its comments.  A double click runs the action (and so records it while
// a macro is recorded).  A right click offers the three sort orders, which
// every list of the page then takes.
//
// Use (the application manager owns the page, the main window fills it):
//
//     auto help = std::make_unique<THelpForm>();      // hidden, no parent
//     help->AddActionList(QStringLiteral("DoDidove"), am);
//     help->AddActionList(QStringLiteral("DoDidove"), box);  // same tab
//     help->AddActionList(vidman);       // a tab named after the component
//     help->ForwardKeysTo(mainWindow);   // F1, F12, ... still work here
//     help->show(); help->hide();        // by caHelp
//
// Closing the window hides it; the page never keeps the program running on
// its own (Qt::WA_QuitOnClose is off).  The lists' actions are only
// observed: an action destroyed before the page leaves a row without
// details.
//
// User-interface thread only.

#include "uObjetListbox.h"

#include <QPointer>
#include <QWidget>

class QMenu;
class QTabWidget;
class QsciScintilla;

namespace dd {

class TCustomKwActionList;
class TCustomAbstractAction;
class TLinkEdit;

class THelpForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDesignedWidth = 859;
    static constexpr int kDesignedHeight = 609;

    explicit THelpForm(QWidget *parent = nullptr);
    ~THelpForm() override;

    // Adds the typed actions of `list` to the tab captioned `name`, created
    // (with its list box) when there is none yet; then the tab's list is in
    // alphabetical order and shows its first action.
    void AddActionList(const QString &name, TCustomKwActionList *list);
    // The same on a tab named after the list's object name.
    void AddActionList(TCustomKwActionList *list);

    // Shows the current action of `lb` (nothing when none is current).
    void lbClick(TObjetListBox *lb);
    // Runs the current action of `lb`.
    void lbDblClick(TObjetListBox *lb);
    // Shows the current action of the active tab's list.
    void pcChange();
    // Gives every list of the page the sort index and reorders it.
    void trier(const TSortIndex &index);

    // Keys this window leaves unused go to the actions of `mainWindow`.
    void ForwardKeysTo(QWidget *mainWindow);

    // --- controls
    QTabWidget *pc = nullptr;
    TLinkEdit *leName = nullptr;
    TLinkEdit *leHint = nullptr;
    QsciScintilla *leSyntaxe = nullptr;
    TLinkEdit *leSwitch = nullptr;
    TLinkEdit *leCommentaire = nullptr;
    QMenu *pmenu = nullptr;

    // The list box of the tab captioned `name`; nullptr when none.
    TObjetListBox *ListOf(const QString &name) const;
    QList<TObjetListBox *> Lists() const;
    // The action shown in the detail controls; nullptr before the first.
    TCustomAbstractAction *ShownAction() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void FormResize();
    TObjetListBox *CurrentList() const;

    QPointer<TCustomAbstractAction> m_shown;
};

} // namespace dd
