#pragma once
// TKwBar: a tool bar that lines its child controls up in one row, and
// TKwSeparator, the gap between groups of them.
//
// The bar knows its child widgets in the order they became its children.
// Each time its children may have to be aligned again (the bar is resized
// or shown, a child is shown, hidden, moved or resized by someone else; Qt
// tells moves and resizes of hidden widgets when they are shown) the
// bar first orders them by their current left edge (stable: equal edges
// keep their order), then arranges them; every property setter arranges at
// once.  So moving a control's left edge past another's reorders them.
//
// Arranging (S = ButtonSpacing, M = ButtonMargin, BW = the bar's width):
//  1. Total := 2M - S; Fixed := 2M - S; Separators := 0.
//  2. Each visible child: Total += its width + S; a separator counts in
//     Separators, any other child adds its width + S to Fixed.
//  3. With AutoSeparation and Separators > 0: V := (BW - Fixed) div
//     Separators (at least 0); every separator gets the width V, visible
//     or not; for a visible one Total changes by V minus its former width.
//  4. The row starts at M (left), BW - Total (right) or (BW - Total) div 2
//     (centre).
//  5. In order, a visible child is placed at X, ButtonTop with the width
//     max(its width, ButtonMinWidth) and the height ButtonHeight, and X
//     moves on by that width + S; a hidden child only gets the left edge X.
//  6. With Autosize the bar becomes X + M wide and 2 ButtonTop +
//     ButtonHeight high.
// Visible means not hidden itself (QWidget::isHidden), so a bar that is not
// shown yet arranges its controls as they will be shown.  Arranging and
// ordering never run inside themselves.
//
// User-interface thread only.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace dd {

enum TKwBarAlignment { taLeftJustify, taRightJustify, taCenter };

class TKwSeparator : public QWidget {
    Q_OBJECT
public:
    // An empty gap in its parent's colour.
    explicit TKwSeparator(QWidget *parent = nullptr);
};

class TKwBar : public QWidget {
    Q_OBJECT
public:
    explicit TKwBar(QWidget *parent = nullptr);

    int ButtonHeight() const { return m_buttonHeight; }
    void SetButtonHeight(int height);
    // Stored only: the arrangement does not use it.
    int ButtonWidth() const { return m_buttonWidth; }
    void SetButtonWidth(int width);
    int ButtonMargin() const { return m_buttonMargin; }
    void SetButtonMargin(int margin);
    int ButtonTop() const { return m_buttonTop; }
    void SetButtonTop(int top);
    int ButtonSpacing() const { return m_buttonSpacing; }
    void SetButtonSpacing(int spacing);
    int ButtonMinWidth() const { return m_buttonMinWidth; }
    void SetButtonMinWidth(int width);
    TKwBarAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TKwBarAlignment alignment);
    bool Autosize() const { return m_autosize; }
    void SetAutosize(bool autosize);
    bool AutoSeparation() const { return m_autoSeparation; }
    void SetAutoSeparation(bool autoSeparation);

    // The child controls in the bar's order.
    QList<QWidget *> Controls() const;
    // Orders the controls by their left edges, then arranges them.
    void AlignControls();
    // Arranges the controls in their current order.
    void Arrange();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Order();

    int m_buttonHeight = 28;
    int m_buttonWidth = 28;
    int m_buttonMargin = 0;
    int m_buttonTop = 4;
    int m_buttonSpacing = 0;
    int m_buttonMinWidth = 0;
    TKwBarAlignment m_alignment = taLeftJustify;
    bool m_autosize = false;
    bool m_autoSeparation = false;

    QList<QPointer<QWidget>> m_controls;
    bool m_arranging = false;
    bool m_ordering = false;
};

} // namespace dd
