/*
 * Builds the help window: a column of tabs on the left, each holding a list box of action rows,
 * and a column of detail controls on the right. Rows are added per named tab, sorted
 * alphabetically, and the first one is shown in the details. Choosing a row, switching tabs or
 * activating the window all call lbClick, which fills the detail controls from the current action.
 * A double click runs that action. The context menu sorts every list at once. Resizing stretches
 * the tabs downward and the details to the right edge.
 */
#include "uHelpForm.h"

#include "uActionObjet.h"
#include "uColor.h"
#include "uLinkEdit.h"
#include "uPascalEditor.h"
#include "uScriptAction.h"
#include "uShortcutRule.h"
#include "uWndComponent.h"

#include <Qsci/qsciscintilla.h>

#include <QEvent>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace dd {

namespace {

// Left edge of the detail column. The tab widget spans x 8 to 329, so this leaves a 6-pixel gap.
constexpr int kDetailLeft = 335;

// Sizes are in pixels, not points. The style hint picks a sans-serif face when Arial is not
// installed.
QFont ArialFont(int pixels, bool bold = false, bool italic = false)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Read-only, with the background set through the palette's Base role, which is the colour an edit
// fills behind its text.
TLinkEdit *DetailEdit(QWidget *parent, const QFont &font, TColor background)
{
    auto *edit = new TLinkEdit(parent);
    edit->setReadOnly(true);
    edit->setFont(font);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, ColorToQColor(background));
    edit->setPalette(palette);
    return edit;
}

} // namespace

THelpForm::THelpForm(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpForm"));
    setWindowTitle(QStringLiteral("Help for Shortcuts, Scripts and Macros"));
    // The main window decides when the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(kDesignedWidth, kDesignedHeight);

    pc = new QTabWidget(this);
    pc->setObjectName(QStringLiteral("pc"));
    // The height is 609 - 10 = 599, the same value FormResize computes for the designed size: y 2
    // plus an 8-pixel bottom margin.
    pc->setGeometry(8, 2, 321, kDesignedHeight - 10);
    // Qt has no tab rows: the tabs scroll instead.
    pc->setUsesScrollButtons(true);
    pc->tabBar()->setExpanding(false);
    // Switching tabs refreshes the details from the new tab's current row.
    connect(pc, &QTabWidget::currentChanged, this, [this] { pcChange(); });

    leName = DetailEdit(this, ArialFont(23, true), clMoneyGreen);
    leName->setObjectName(QStringLiteral("leName"));
    leName->setFrameShape(QFrame::NoFrame);
    leName->SetFontColor(clBlue);
    leName->setGeometry(kDetailLeft, 10, 493, 49);

    leHint = DetailEdit(this, ArialFont(15), clInfoBk);
    leHint->setObjectName(QStringLiteral("leHint"));
    leHint->setGeometry(kDetailLeft, 59, 493, 74);

    leSyntaxe = new QsciScintilla(this);
    leSyntaxe->setObjectName(QStringLiteral("leSyntaxe"));
    SetupPascalEditor(*leSyntaxe, ColorToQColor(clInfoBk));
    leSyntaxe->setReadOnly(true);
    // Both margins are hidden so that only the one-line declaration shows, with its scroll bars
    // off at a fixed height of 39.
    leSyntaxe->setMarginWidth(0, 0);
    leSyntaxe->setMarginWidth(1, 0);
    leSyntaxe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leSyntaxe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    leSyntaxe->setGeometry(kDetailLeft, 138, 493, 39);

    leSwitch = DetailEdit(this, ArialFont(17), clSilver);
    leSwitch->setObjectName(QStringLiteral("leSwitch"));
    leSwitch->setGeometry(kDetailLeft, 187, 493, 35);

    leCommentaire = DetailEdit(this, ArialFont(15, false, true), clWindow);
    leCommentaire->setObjectName(QStringLiteral("leCommentaire"));
    // The height is 609 - 234 = 375, so the bottom sits at 601, leaving the same 8-pixel margin
    // that FormResize keeps.
    leCommentaire->setGeometry(kDetailLeft, 226, 493, kDesignedHeight - 234);

    pmenu = new QMenu(this);
    pmenu->setObjectName(QStringLiteral("pmenu"));
    // The captions are left empty here and set in AddActionList, which reads the menu's actions by
    // position. The order alphabetical, shortcut, switch must therefore stay as it is.
    QAction *alpha = pmenu->addAction(QString());
    alpha->setObjectName(QStringLiteral("Ordrealphabtique1"));
    connect(alpha, &QAction::triggered, this, [this] { trier(AlphaSortIndex()); });
    QAction *byShortcut = pmenu->addAction(QString());
    byShortcut->setObjectName(QStringLiteral("rierparRaccourcis1"));
    connect(byShortcut, &QAction::triggered, this, [this] { trier(ShortcutSortIndex()); });
    QAction *bySwitch = pmenu->addAction(QString());
    bySwitch->setObjectName(QStringLiteral("rierparswitch1"));
    connect(bySwitch, &QAction::triggered, this, [this] { trier(SwitchSortIndex()); });
}

THelpForm::~THelpForm() = default;

void THelpForm::AddActionList(TCustomKwActionList *list)
{
    if (list)
        AddActionList(list->objectName(), list);
}

void THelpForm::AddActionList(const QString &name, TCustomKwActionList *list)
{
    // Needs the three actions made in the constructor; the captions are written again on every
    // call.
    const QList<QAction *> items = pmenu->actions();
    items.at(0)->setText(QStringLiteral("Alphabetical order"));
    items.at(1)->setText(QStringLiteral("Sort by Shortcuts"));
    items.at(2)->setText(QStringLiteral("Sort by Switch"));

    // Tabs are matched by their caption, so a second call with the same name adds rows to the
    // existing tab.
    TObjetListBox *lb = ListOf(name);
    if (!lb) {
        auto *tab = new QWidget;
        tab->setObjectName(name);
        lb = new TObjetListBox(tab);
        // Named after the tab count, for example "lb3" for the third tab.
        lb->setObjectName(QStringLiteral("lb") + QString::number(pc->count() + 1));
        lb->setToolTip(QStringLiteral("Click with the right button to sort"));
        lb->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(lb, &QWidget::customContextMenuRequested, this,
                [this, lb](const QPoint &at) { pmenu->popup(lb->viewport()->mapToGlobal(at)); });
        connect(lb, &QListWidget::currentRowChanged, this, [this, lb] { lbClick(lb); });
        connect(lb, &QListWidget::itemDoubleClicked, this, [this, lb] { lbDblClick(lb); });
        auto *layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(lb);
        pc->addTab(tab, name);
    }
    // A null list still creates the empty tab.
    if (list)
        for (TCustomAbstractAction *action : list->TypedActions())
            lb->AddObjet(std::make_unique<TActionObjet>(action));
    // Any sort order the user chose is replaced by alphabetical order, but only for this tab's
    // list.
    if (lb->count() > 0) {
        lb->SetSortIndex(AlphaSortIndex());
        lb->Resort();
        lb->SelectIndex(0);
        lbClick(lb);
    }
}

TObjetListBox *THelpForm::ListOf(const QString &name) const
{
    // The first tab with that caption wins.
    for (int k = 0; k < pc->count(); ++k)
        if (pc->tabText(k) == name)
            return pc->widget(k)->findChild<TObjetListBox *>();
    return nullptr;
}

QList<TObjetListBox *> THelpForm::Lists() const
{
    QList<TObjetListBox *> lists;
    for (int k = 0; k < pc->count(); ++k)
        if (auto *lb = pc->widget(k)->findChild<TObjetListBox *>())
            lists << lb;
    return lists;
}

TCustomAbstractAction *THelpForm::ShownAction() const { return m_shown; }

TObjetListBox *THelpForm::CurrentList() const
{
    QWidget *tab = pc->currentWidget();
    return tab ? tab->findChild<TObjetListBox *>() : nullptr;
}

void THelpForm::lbClick(TObjetListBox *lb)
{
    // Rows that are not action objects, or whose action is gone, leave the previous details and
    // ShownAction unchanged.
    auto *objet = lb ? dynamic_cast<TActionObjet *>(lb->ObjetAt(lb->currentRow())) : nullptr;
    TCustomAbstractAction *action = objet ? objet->Action() : nullptr;
    if (!action)
        return;
    m_shown = action;
    // The script name is followed by the shortcut in smaller black text, using the markup tags of
    // TLinkEdit.
    leName->SetRichText(action->ScriptName() + QStringLiteral("    <size 12><color Black>")
                        + ShortCutToText(action->ShortCut()) + QStringLiteral("</color></size>"));
    leHint->SetRichText(action->Hint());
    // The editor is unlocked only while the text is replaced, since its read-only state also
    // blocks text set by code.
    leSyntaxe->setReadOnly(false);
    leSyntaxe->setText(action->GetScriptDeclaration());
    leSyntaxe->setReadOnly(true);
    // Actions without a switch show "N/A" rather than an empty usage.
    const QString usage = action->Switch().isEmpty() ? QStringLiteral("N/A") : action->GetSwitchUsage();
    leSwitch->SetRichText(QStringLiteral("<i>Switch:    </i><B><color Navy><size 10>") + usage
                          + QStringLiteral("</size></color></B>"));
    leCommentaire->SetRichText(action->Comments().join(QStringLiteral("\r\n")));
}

void THelpForm::lbDblClick(TObjetListBox *lb)
{
    auto *objet = lb ? dynamic_cast<TActionObjet *>(lb->ObjetAt(lb->currentRow())) : nullptr;
    if (TCustomAbstractAction *action = objet ? objet->Action() : nullptr)
        action->Execute();
}

void THelpForm::pcChange()
{
    // Nothing happens when there is no tab or the tab holds no list.
    if (TObjetListBox *lb = CurrentList())
        lbClick(lb);
}

void THelpForm::trier(const TSortIndex &index)
{
    // The sort applies to every tab, not only the visible one.
    for (TObjetListBox *lb : Lists()) {
        lb->SetSortIndex(index);
        lb->Resort();
    }
}

void THelpForm::ForwardKeysTo(QWidget *mainWindow) { ForwardUnusedKeys(this, mainWindow); }

void THelpForm::FormResize()
{
    const int w = width(), h = height();
    // The tab widget keeps its position and width and only its height follows the window, with an
    // 8-pixel bottom margin. std::max keeps sizes from going negative in a very small window.
    pc->setGeometry(pc->x(), pc->y(), pc->width(), std::max(0, h - pc->y() - 8));
    // At the designed width this gives 859 - 335 - 8 = 516, wider than the 493 set in the
    // constructor, so the details widen on the first resize.
    const int detailWidth = std::max(0, w - leName->x() - 8);
    leName->resize(detailWidth, leName->height());
    leHint->resize(detailWidth, leHint->height());
    leSwitch->resize(detailWidth, leSwitch->height());
    leSyntaxe->resize(detailWidth, leSyntaxe->height());
    leCommentaire->resize(detailWidth, std::max(0, h - leCommentaire->y() - 8));
}

void THelpForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The base handler runs first, so width() and height() already hold the new size when
    // FormResize reads them.
    FormResize();
}

bool THelpForm::event(QEvent *event)
{
    // Reactivating the window refreshes the details, so they follow the current row of the visible
    // list.
    if (event->type() == QEvent::WindowActivate)
        pcChange();
    return QWidget::event(event);
}

} // namespace dd
