// DoDidove: a video player built around a catalogue of the user's videos.

#include "mainPlayer.h"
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

    dd::TMainForm mainform;
    mainform.show();
    return app.exec();
}
