/*
 * Sends every event through RunGuarded, so an exception from a handler becomes a log line and a
 * message box instead of leaving the event loop. The constructor points the action error handler
 * at ShowError, and the destructor removes it.
 */
#include "uApplication.h"

#include "uDialogService.h"
#include "uLog.h"
#include "uScriptAction.h"

#include <QDebug>
#include <exception>

namespace dd {

namespace {
// The message box runs its own event loop, so an error raised while it is open would otherwise
// open a second box; this flag stops that.
bool g_showing = false;
}

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    SetActionErrorHandler([](const QString &message) { ShowError(message); });
}

TApplication::~TApplication()
{
    SetActionErrorHandler(nullptr);
}

void TApplication::ShowError(const QString &message)
{
    WriteLog(QStringLiteral("Error: ") + message);
    if (g_showing)
        return;
    g_showing = true;
    try {
        DialogService().ShowMessage(PlainToMarkup(message), QStringLiteral("DoDidove"));
    } catch (...) {
        qWarning() << "The error could not be shown:" << message;
    }
    // The flag is cleared whether the box was shown or failed.
    g_showing = false;
}

bool TApplication::RunGuarded(const std::function<void()> &work)
{
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        qWarning().noquote() << "Error:" << e.what();
        ShowError(QString::fromUtf8(e.what()));
    } catch (...) {
        qWarning() << "Unknown error in an event handler";
        ShowError(QStringLiteral("Unknown error"));
    }
    return false;
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    // If the handler throws, handled keeps its initial true, so the event counts as handled.
    bool handled = true;
    RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

} // namespace dd
