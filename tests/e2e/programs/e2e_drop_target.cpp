// A test program that receives dropped files: a window that accepts a drag
// only with one action, copy or move.  Prints on standard output:
//   ready
//   enter <format>,<format>,...   when a drag it can accept comes in
//   peek <n>                      with --peek: the files it could read then
//   over                          once per drag, when it is told of a second
//                                 place: the source has had the answer to
//                                 the first, so it knows a drop is welcome
//   drop <copy|move>              at the drop, followed by
//   file <url>                    each file as an encoded URL (ASCII), and
//   end
// Usage: e2e_drop_target copy|move [--peek]
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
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

class TTarget : public QWidget {
public:
    TTarget(Qt::DropAction wanted, bool peek) : m_wanted(wanted), m_peek(peek) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!Accept(event))
            return;
        m_enteredAt = event->position().toPoint();
        m_overTold = false;
        Print(QStringLiteral("enter ") + event->mimeData()->formats().join(u','));
        if (m_peek)
            Print(QStringLiteral("peek %1").arg(event->mimeData()->urls().size()));
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (Accept(event) && !m_overTold && event->position().toPoint() != m_enteredAt) {
            m_overTold = true;
            Print(QStringLiteral("over"));
        }
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!Accept(event))
            return;
        Print(QStringLiteral("drop ") + (m_wanted == Qt::CopyAction ? QStringLiteral("copy") : QStringLiteral("move")));
        for (const QUrl &url : event->mimeData()->urls())
            Print(QStringLiteral("file ") + QString::fromLatin1(url.toEncoded()));
        Print(QStringLiteral("end"));
    }

private:
    bool Accept(QDropEvent *event)
    {
        if (!(event->possibleActions() & m_wanted)) {
            event->ignore();
            return false;
        }
        event->setDropAction(m_wanted);
        event->accept();
        return true;
    }

    Qt::DropAction m_wanted;
    bool m_peek;
    QPoint m_enteredAt;
    bool m_overTold = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const Qt::DropAction wanted =
        arguments.value(1) == QLatin1String("move") ? Qt::MoveAction : Qt::CopyAction;
    TTarget window(wanted, arguments.contains(QStringLiteral("--peek")));
    window.setWindowTitle(QStringLiteral("E2E drop target"));
    window.resize(300, 200);
    window.move(400, 0);
    window.show();
    Print(QStringLiteral("ready"));
    return app.exec();
}
