// A test program for the input harness: a window with a text field on top
// and a pad below it.  It prints one line on standard output for every key
// the focused field receives, for every change of the field's text and for
// every button, double click, drag motion and wheel turn on the pad, in pad
// coordinates:
//   key Ctrl+Shift+Home       text Añ          press Left 10,20 Ctrl
//   release Left 10,20        double Left 10,20   move 30,40
//   wheel 0,120 10,20
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWidget>

#include <cstdio>

namespace {

void Print(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QString Modifiers(Qt::KeyboardModifiers modifiers)
{
    QStringList names;
    if (modifiers & Qt::ControlModifier)
        names << QStringLiteral("Ctrl");
    if (modifiers & Qt::ShiftModifier)
        names << QStringLiteral("Shift");
    if (modifiers & Qt::AltModifier)
        names << QStringLiteral("Alt");
    return names.join(QLatin1Char('+'));
}

QString Button(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return QStringLiteral("Left");
    case Qt::RightButton:
        return QStringLiteral("Right");
    case Qt::MiddleButton:
        return QStringLiteral("Middle");
    default:
        return QStringLiteral("Other");
    }
}

QString Point(const QPointF &point)
{
    return QStringLiteral("%1,%2").arg(qRound(point.x())).arg(qRound(point.y()));
}

class TPad : public QWidget {
protected:
    void mousePressEvent(QMouseEvent *event) override { Report(QStringLiteral("press"), event); }
    void mouseReleaseEvent(QMouseEvent *event) override { Report(QStringLiteral("release"), event); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { Report(QStringLiteral("double"), event); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() != Qt::NoButton)
            Print(QStringLiteral("move %1").arg(Point(event->position())));
    }
    void wheelEvent(QWheelEvent *event) override
    {
        Print(QStringLiteral("wheel %1,%2 %3")
                  .arg(event->angleDelta().x())
                  .arg(event->angleDelta().y())
                  .arg(Point(event->position())));
    }

private:
    void Report(const QString &what, QMouseEvent *event)
    {
        Print(QStringLiteral("%1 %2 %3 %4")
                  .arg(what, Button(event->button()), Point(event->position()), Modifiers(event->modifiers()))
                  .trimmed());
    }
};

// Reports the keys that reach the focused widget.
class TKeyReporter : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            Print(QStringLiteral("key ")
                  + QKeySequence(key->keyCombination()).toString(QKeySequence::PortableText));
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("E2E input echo"));
    auto *field = new QLineEdit(&window);
    auto *pad = new TPad;
    pad->setMinimumSize(400, 200);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(field);
    layout->addWidget(pad);
    QObject::connect(field, &QLineEdit::textChanged, [](const QString &text) { Print(QStringLiteral("text ") + text); });
    TKeyReporter reporter;
    app.installEventFilter(&reporter);
    window.move(50, 60);
    window.show();
    field->setFocus();
    Print(QStringLiteral("pad %1,%2").arg(pad->y()).arg(pad->height()));
    return app.exec();
}
