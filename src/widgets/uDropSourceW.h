#pragma once
// Dragging files out of the program to the desktop and to other programs.
//
// TDropSource runs a drag (QDrag) with the effects of Dragtypes and reports
// how it ended; TDropFileSourceW offers a list of files as the desktop
// expects them: text/uri-list, x-special/gnome-copied-files ("copy", or
// "cut" for a move) and the paths as plain text.
//
// The data is made at the drop.  A target may ask for the data while the
// user still holds the button (to look at it) and gets nothing then.  The
// drop itself happens when the user releases the button over a target that
// accepted one of the offered effects: the drop type follows the last
// effect the target reported (copy before move before link); a type not in
// Dragtypes cancels; otherwise OnDrop is called with it, may fill Files and
// may clear ContinueDrop to cancel.  Only then is the data made, from Files
// as they are at that moment (an empty list gives no data).  This happens
// when the target first asks for the data after the release (a target of
// this program asks at once) or, at the latest, when the drag loop ends.
// A cancelled drop hands the target no data.
//
// Execute returns 0 copied, 1 moved, 2 linked (what the target did), 3
// cancelled or refused (Escape, released over no target or one that
// refused, a drop type outside Dragtypes, ContinueDrop cleared), 5 when no
// drag could start (no GUI application, a drag already running).  Where no
// drag can run (the offscreen platform) it returns 3 at once.
//
// User-interface thread only.

#include "uImageList.h"

#include <QDrag>
#include <QMimeData>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>

namespace dd {

enum TDragType { dtCopy, dtMove, dtLink };

// A set of drag types.
class TDragTypes {
public:
    TDragTypes() = default;
    TDragTypes(std::initializer_list<TDragType> types)
    {
        for (TDragType type : types)
            m_bits |= 1u << type;
    }
    bool Contains(TDragType type) const { return m_bits & (1u << type); }
    void Insert(TDragType type) { m_bits |= 1u << type; }
    bool IsEmpty() const { return m_bits == 0; }
    bool operator==(const TDragTypes &) const = default;

private:
    unsigned m_bits = 0;
};

// The drag loop's effect values: none 0, copy 1, move 2, link 4.
enum : int { deNone = 0, deCopy = 1, deMove = 2, deLink = 4 };

class TDropSource;
using TDropEvent = std::function<void(TDropSource *sender, TDragType dragType, bool &continueDrop)>;
using TFeedbackEvent = std::function<void(TDropSource *sender, int effect, bool &useDefaultCursors)>;

class TDropSource : public QObject {
    Q_OBJECT
public:
    explicit TDropSource(QObject *owner = nullptr);
    ~TDropSource() override;

    // The effects offered to the target; [dtCopy] at construction.
    TDragTypes Dragtypes;
    TDropEvent OnDrop;
    // Called each time the effect the target reports changes.  Clearing
    // UseDefaultCursors leaves the cursor to the handler
    // (CurrentDrag()->setDragCursor).
    TFeedbackEvent OnFeedback;

    // An image dragged along with the cursor, from its hot spot.  Setting
    // Images selects image 0 and shows it (none when the list is null or
    // empty); a negative ImageIndex, or no list, turns the image off; an
    // index beyond the list is ignored.
    TImageList *Images() const { return m_images; }
    void SetImages(TImageList *images);
    int ImageIndex() const { return m_imageIndex; }
    void SetImageIndex(int index);
    bool ShowImage() const { return m_showImage; }
    void SetShowImage(bool show) { m_showImage = show; }
    int ImageHotSpotX = 16;
    int ImageHotSpotY = 16;

    // The last effect the target reported.
    int FeedbackEffect() const { return m_feedbackEffect; }
    // The drag while Execute runs; nullptr otherwise.
    QDrag *CurrentDrag() const { return m_drag; }

    // Runs the drag and returns when it has ended (see above).
    int Execute();

    // The formats a drag offers when it starts.
    virtual QStringList Formats() const = 0;
    // The data a drop of `type` hands over; nullptr for none.
    virtual std::unique_ptr<QMimeData> Render(TDragType type) = 0;

private:
    struct TDropState;
    class TDragData;
    void Feedback(int effect);
    void Drop(TDropState &state);

    QPointer<TImageList> m_images;
    int m_imageIndex = 0;
    bool m_showImage = false;
    int m_feedbackEffect = deNone;
    QPointer<QDrag> m_drag;
    bool m_executing = false;
};

class TDropFileSourceW : public TDropSource {
    Q_OBJECT
public:
    using TDropSource::TDropSource;

    // The files handed to the target.
    QStringList Files;
    // Names the files take at the target, in a format of this program's own
    // ("application/x-dodidove-file-name-map", one UTF-8 name a line);
    // offered only when there are exactly as many as Files.
    QStringList MappedNames;

    // Puts Files on the clipboard to be pasted as a copy, or as a move;
    // false (the clipboard unchanged) when Files is empty.
    bool CopyToClipboard() const;
    bool CutToClipboard() const;

    // The format of MappedNames.
    static QString MappedNamesFormat();

    QStringList Formats() const override;
    std::unique_ptr<QMimeData> Render(TDragType type) override;
};

} // namespace dd
