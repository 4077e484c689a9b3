// DoDidove: a video player built around a catalogue of the user's videos.

#include "mainPlayer.h"
#include "uDecoderPreload.h"
#include "uSettingsHive.h"
#include "uVersion.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", dd::ShortVersionText().toUtf8().constData());
            return 0;
        }
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(dd::kAppTitle));
    QApplication::setOrganizationName(QString::fromLatin1(dd::kAppMaker));
    QApplication::setApplicationVersion(QString::fromLatin1(dd::kAppVersion));

    // A settings hive that cannot be used is reported, and the program starts
    // anyway: the preferences then fall back to their defaults.
    const QString hiveProblem = dd::SettingsHive().ErrorText();
    if (!hiveProblem.isEmpty())
        std::fprintf(stderr, "%s\n", hiveProblem.toUtf8().constData());

    dd::TMainForm mainform;
    mainform.show();
    dd::PreloadDecoders(); // the first file opened then finds the decoders loaded
    return app.exec();
}
