// A test program that drags files out: a window whose pad starts a file
// drag (TDropFileSourceW) when the left button is pressed on it and moved
// 10 pixels.  Prints on standard output:
//   ready                 once the window is shown
//   feedback <effect>     each change of the target's effect (0, 1, 2, 4)
//   ondrop <copy|move|link>
//   result <n>            what Execute returned
//   own file <url>        with --own-target: each file dropped on the
//   own end               window's right half, which accepts copies
// Usage: e2e_drag_source [--types copy,move,link] [--fill-at-drop]
//                        [--cancel-drop] [--own-target] file...
// With --fill-at-drop the files are put in the source only by OnDrop (as the
// tile view does); --cancel-drop clears ContinueDrop.
#include "uDropSourceW.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

void Print(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char *TypeName(dd::TDragType type)
{
    switch (type) {
    case dd::dtCopy:
        return "copy";
    case dd::dtMove:
        return "move";
    case dd::dtLink:
        return "link";
    }
    return "?";
}

class TPad : public QWidget {
public:
    explicit TPad(dd::TDropFileSourceW &source) : m_source(source) {}

protected:
    void mousePressEvent(QMouseEvent *event) override { m_down = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton) || m_down.isNull())
            return;
        const QPoint delta = event->position().toPoint() - m_down;
        if (qAbs(delta.x()) < 10 && qAbs(delta.y()) < 10)
            return;
        m_down = QPoint();
        Print(QStringLiteral("result %1").arg(m_source.Execute()));
    }

private:
    dd::TDropFileSourceW &m_source;
    QPoint m_down;
};

// A drop target inside the dragging program itself.
class TOwnTarget : public QWidget {
public:
    TOwnTarget() { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override { Accept(event); }
    void dragMoveEvent(QDragMoveEvent *event) override { Accept(event); }
    void dropEvent(QDropEvent *event) override
    {
        Accept(event);
        for (const QUrl &url : event->mimeData()->urls())
            Print(QStringLiteral("own file ") + QString::fromLatin1(url.toEncoded()));
        Print(QStringLiteral("own end"));
    }

private:
    static void Accept(QDropEvent *event)
    {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    dd::TDropFileSourceW source;
    bool fillAtDrop = false;
    bool cancelDrop = false;
    bool ownTarget = false;
    QStringList files;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--fill-at-drop")) {
            fillAtDrop = true;
        } else if (argument == QLatin1String("--cancel-drop")) {
            cancelDrop = true;
        } else if (argument == QLatin1String("--own-target")) {
            ownTarget = true;
        } else if (argument == QLatin1String("--types") && i + 1 < arguments.size()) {
            dd::TDragTypes types;
            for (const QString &type : arguments.at(++i).split(u',')) {
                if (type == QLatin1String("copy"))
                    types.Insert(dd::dtCopy);
                else if (type == QLatin1String("move"))
                    types.Insert(dd::dtMove);
                else if (type == QLatin1String("link"))
                    types.Insert(dd::dtLink);
            }
            source.Dragtypes = types;
        } else {
            files << argument;
        }
    }
    if (!fillAtDrop)
        source.Files = files;
    source.OnFeedback = [](dd::TDropSource *, int effect, bool &) { Print(QStringLiteral("feedback %1").arg(effect)); };
    source.OnDrop = [&](dd::TDropSource *, dd::TDragType type, bool &continueDrop) {
        Print(QStringLiteral("ondrop ") + QLatin1String(TypeName(type)));
        if (fillAtDrop)
            source.Files = files;
        if (cancelDrop)
            continueDrop = false;
    };

    QWidget window;
    window.setWindowTitle(QStringLiteral("E2E drag source"));
    auto *pad = new TPad(source);
    pad->setParent(&window);
    pad->setGeometry(0, 0, ownTarget ? 150 : 300, 200);
    if (ownTarget) {
        auto *target = new TOwnTarget;
        target->setParent(&window);
        target->setGeometry(150, 0, 150, 200);
    }
    window.resize(300, 200);
    window.move(0, 0);
    window.show();
    Print(QStringLiteral("ready"));
    return app.exec();
}
