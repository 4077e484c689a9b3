#include "uDropSourceW.h"

#include "uShell.h"

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QPixmap>

namespace dd {

namespace {

constexpr int kImageSide = 32;

int EffectOf(Qt::DropAction action)
{
    switch (action & Qt::ActionMask) {
    case Qt::CopyAction:
        return deCopy;
    case Qt::MoveAction:
        return deMove;
    case Qt::LinkAction:
        return deLink;
    default:
        return deNone;
    }
}

// Execute's result for the action the drag loop reports.
int ResultOf(Qt::DropAction action)
{
    if (action == Qt::TargetMoveAction)
        return 1;
    switch (action & Qt::ActionMask) {
    case Qt::CopyAction:
        return 0;
    case Qt::MoveAction:
        return 1;
    case Qt::LinkAction:
        return 2;
    default:
        return 3;
    }
}

// Notes the drop on a target of this program: Qt hands it over inside the
// drag loop, and the target asks for the data at once.  (The button's
// release itself is taken by the drag loop before anyone else sees it.)
class TDropWatcher final : public QObject {
public:
    explicit TDropWatcher(bool &released) : m_released(released) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Drop)
            m_released = true;
        return false;
    }

private:
    bool &m_released;
};

} // namespace

// What a drag shares with its data object, which Qt may keep (and a target
// may read) after Execute has returned and even after the source is gone.
struct TDropSource::TDropState {
    // The button went up over a target: the drop is under way.
    bool released = false;
    bool dropped = false;
    bool cancelled = false;
    std::unique_ptr<QMimeData> rendered;
    // Performs the drop; set while Execute runs.
    std::function<void()> drop;
};

// The data object of a drag: its formats from the start, its data only
// from the drop on.
class TDropSource::TDragData final : public QMimeData {
public:
    TDragData(std::shared_ptr<TDropState> state, QStringList formats)
        : m_state(std::move(state)), m_formats(std::move(formats))
    {
    }

    QStringList formats() const override { return m_formats; }
    bool hasFormat(const QString &format) const override { return m_formats.contains(format); }

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {

        if (!m_state->dropped) {
            // Looking while the button is held: nothing yet.
            if (!m_state->released)
                return {};
            if (m_state->drop)
                m_state->drop();
        }
        if (m_state->cancelled || !m_state->rendered || !m_state->rendered->hasFormat(format))
            return {};
        const QByteArray bytes = m_state->rendered->data(format);
        if (type.id() == QMetaType::QString)
            return QString::fromUtf8(bytes);
        return bytes;
    }

private:
    std::shared_ptr<TDropState> m_state;
    QStringList m_formats;
};

TDropSource::TDropSource(QObject *owner) : QObject(owner), Dragtypes{dtCopy} {}

TDropSource::~TDropSource() = default;

void TDropSource::SetImages(TImageList *images)
{
    m_images = images;
    m_showImage = images && images->Count() > 0;
    m_imageIndex = 0;
}

void TDropSource::SetImageIndex(int index)
{
    if (index < 0 || !m_images || m_images->Count() == 0) {
        m_showImage = false;
        return;
    }
    if (index < m_images->Count())
        m_imageIndex = index;
}

void TDropSource::Feedback(int effect)
{
    m_feedbackEffect = effect;
    bool useDefaultCursors = true;
    if (OnFeedback)
        OnFeedback(this, effect, useDefaultCursors);
}

void TDropSource::Drop(TDropState &state)
{
    if (state.dropped)
        return;
    state.dropped = true;
    const int effect = m_feedbackEffect;
    TDragType type;
    if (effect & deCopy)
        type = dtCopy;
    else if (effect & deMove)
        type = dtMove;
    else if (effect & deLink)
        type = dtLink;
    else {
        state.cancelled = true;
        return;
    }
    if (!Dragtypes.Contains(type)) {
        state.cancelled = true;
        return;
    }
    bool continueDrop = true;
    if (OnDrop)
        OnDrop(this, type, continueDrop);
    if (!continueDrop) {
        state.cancelled = true;
        return;
    }
    state.rendered = Render(type);
}

int TDropSource::Execute()
{
    if (m_executing || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 5;
    Qt::DropActions allowed;
    if (Dragtypes.Contains(dtCopy))
        allowed |= Qt::CopyAction;
    if (Dragtypes.Contains(dtMove))
        allowed |= Qt::MoveAction;
    if (Dragtypes.Contains(dtLink))
        allowed |= Qt::LinkAction;
    if (!allowed)
        return 3;
    const Qt::DropAction preferred = allowed & Qt::CopyAction   ? Qt::CopyAction
                                     : allowed & Qt::MoveAction ? Qt::MoveAction
                                                                : Qt::LinkAction;

    auto state = std::make_shared<TDropState>();
    state->drop = [this, state] { Drop(*state); };
    // Qt owns the drag from here and deletes it when the desktop is done
    // with it, which may be after Execute has returned.
    auto *drag = new QDrag(this);
    drag->setMimeData(new TDragData(state, Formats()));
    if (m_showImage && m_images) {
        const QIcon icon = m_images->Icon(m_imageIndex);
        if (!icon.isNull()) {
            drag->setPixmap(icon.pixmap(kImageSide, kImageSide));
            drag->setHotSpot(QPoint(ImageHotSpotX, ImageHotSpotY));
        }
    }
    connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) { Feedback(EffectOf(action)); });
    m_feedbackEffect = deNone;
    m_drag = drag;
    m_executing = true;
    TDropWatcher watcher(state->released);
    QCoreApplication::instance()->installEventFilter(&watcher);
    const Qt::DropAction done = drag->exec(allowed, preferred);
    QCoreApplication::instance()->removeEventFilter(&watcher);
    m_executing = false;
    m_drag = nullptr;
    state->drop = nullptr;
    // From here on a request for the data comes after the release.
    state->released = true;
    if (done == Qt::IgnoreAction) {
        // Escape, no target or a refusal: nothing may be handed over now.
        if (!state->dropped) {
            state->dropped = true;
            state->cancelled = true;
        }
        return 3;
    }
    // The button went up over a target that accepted: the drop, unless the
    // target already asked for the data.
    if (!state->dropped) {
        if (m_feedbackEffect == deNone)
            m_feedbackEffect = EffectOf(done);
        Drop(*state);
    }
    return state->cancelled ? 3 : ResultOf(done);
}

// --- TDropFileSourceW ----------------------------------------------------

QString TDropFileSourceW::MappedNamesFormat()
{
    return QStringLiteral("application/x-dodidove-file-name-map");
}

QStringList TDropFileSourceW::Formats() const
{
    QStringList formats = FileListMimeFormats();
    if (!MappedNames.isEmpty() && MappedNames.size() == Files.size())
        formats.append(MappedNamesFormat());
    return formats;
}

std::unique_ptr<QMimeData> TDropFileSourceW::Render(TDragType type)
{
    if (Files.isEmpty())
        return nullptr;
    std::unique_ptr<QMimeData> data = MakeFileListMimeData(Files, type == dtMove);
    if (MappedNames.size() == Files.size())
        data->setData(MappedNamesFormat(), MappedNames.join(u'\n').toUtf8());
    return data;
}

bool TDropFileSourceW::CopyToClipboard() const
{
    return WriteClipboardFiles(Files, false);
}

bool TDropFileSourceW::CutToClipboard() const
{
    return WriteClipboardFiles(Files, true);
}

} // namespace dd
