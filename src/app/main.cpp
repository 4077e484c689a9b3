// DoDidove: a video player built around a catalogue of the user's videos.

#include "mainPlayer.h"
#include "uApplication.h"
#include "uBaseCommon.h"
#include "uHeapTrim.h"
#include "uSettingsHive.h"
#include "uSignalPipe.h"
#include "uVersion.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const char *const kUsageHead =
    "usage: dodidove [SWITCH...] [FILE | FOLDER]...\n"
    "A video player built around a catalogue of your videos.\n"
    "\n"
    "Files and folders given are catalogued in one scan (a folder with\n"
    "everything below it); a single file given is also played.  An argument\n"
    "starting with \"/\" is always a path; \"--\" ends the switches.\n"
    "\n"
    "  --help                             show this text and exit\n"
    "  --version                          show the version and exit\n"
    "\n"
    "Switches: \"+name\" or \"--name\" checks a setting that is on or off and\n"
    "\"-name\" unchecks it; \"--name=value\", \"+name=value\" or \"-name=value\"\n"
    "gives any other setting its value; \"--name\" runs a command.  \"--quit\"\n"
    "closes the program once the other switches have been applied.\n"
    "\n";

int PrintUsage(int argc, char **argv)
{
    // The switch table is the actions' own: build the window's components
    // on the offscreen platform, without a display, a log or threads.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    dd::TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(dd::kAppTitle));
    dd::TMainForm form(dd::TMainForm::TCreation::SwitchesOnly);
    dd::TBaseCommon base;
    form.SetBaseCommon(&base);
    std::fputs(kUsageHead, stdout);
    std::fputs(form.SwitchUsageText().toUtf8().constData(), stdout);
    form.SetBaseCommon(nullptr);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    dd::LimitMallocArenas();
    // Answered before anything needs a display; "--" ends the options.
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", dd::ShortVersionText().toUtf8().constData());
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0)
            return PrintUsage(argc, argv);
    }

    dd::TApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(dd::kAppTitle));
    QApplication::setOrganizationName(QString::fromLatin1(dd::kAppMaker));
    QApplication::setApplicationVersion(QString::fromLatin1(dd::kAppVersion));
    QApplication::setDesktopFileName(QStringLiteral("dodidove"));
    // The program ends with its main window, whatever else is open.
    QApplication::setQuitOnLastWindowClosed(false);

    // A settings hive that cannot be used is reported, and the program starts
    // anyway: the preferences then fall back to their defaults.
    const QString hiveProblem = dd::SettingsHive().ErrorText();
    if (!hiveProblem.isEmpty())
        std::fprintf(stderr, "%s\n", hiveProblem.toUtf8().constData());

    // The main window, then the catalogue data module; they go in the
    // reverse order.
    auto mainform = std::make_unique<dd::TMainForm>();
    auto base = std::make_unique<dd::TBaseCommon>();
    mainform->SetBaseCommon(base.get());

    dd::TSignalPipe signalPipe;
    signalPipe.OnSignal = [&mainform](int) {
        if (mainform)
            mainform->CloseFromSignal();
    };
    signalPipe.Install();

    mainform->show();
    const int status = app.exec();

    base.reset();
    mainform.reset();
    return status;
}
