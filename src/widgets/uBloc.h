#pragma once
// The tiles of the tile view.  TBloc is the base every tile class derives
// from: it shows one row of a TBlocsSource, knows its place in the view and
// whether its row is selected, and hands the presses and moves of the mouse
// on it or on any of its child controls to the view.
//
// TBorderBloc frames its content: a border shape filling the tile, painted
// yellow while selected and in the workspace colour otherwise, and an inner
// panel 4 pixels inside it.
//
// Main thread only.

#include <QFrame>
#include <QPoint>
#include <functional>

namespace dd {

class TBlocsSource;
class TBloc;

// A press or a move of the mouse on a tile; globalPos is on the screen.
using TBlocMouseEvent = std::function<void(TBloc *sender, Qt::MouseButton button, Qt::MouseButtons buttons,
                                           Qt::KeyboardModifiers modifiers, const QPoint &globalPos)>;

class TBloc : public QFrame {
    Q_OBJECT
public:
    explicit TBloc(QWidget *parent = nullptr);

    bool Selected() const { return m_selected; }
    // Its position in the view's tiles (reading order).
    int Index = 0;
    // Presses on the tile or on a child control that leaves them unused;
    // button is the button pressed.
    TBlocMouseEvent OnMouseDown;
    // Moves over the tile or its children (with a button held, the moves
    // after a press on it); button is Qt::NoButton.
    TBlocMouseEvent OnMouseMove;
    // The release of a button pressed on the tile or its children.
    TBlocMouseEvent OnMouseUp;

    // Stores the flag; a tile class also shows it.
    virtual void SetSelected(bool selected);
    // The key of the row shown; -1 here.
    virtual int GetNumero() const;
    // Shows the source's current row; nothing here.
    virtual void LoadFrom(TBlocsSource &source);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_selected = false;
};

class TBorderBloc : public TBloc {
    Q_OBJECT
public:
    explicit TBorderBloc(QWidget *parent = nullptr);

    QFrame *BorderShape = nullptr;
    QWidget *InnerPanel = nullptr;

    void SetSelected(bool selected) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
};

// Creates a tile of one class with its parent; the view's tile class.
using TBlocClass = TBloc *(*)(QWidget *parent);

} // namespace dd
