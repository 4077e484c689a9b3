// The shared image lists: every index shows a picture of its own without any
// icon theme, the theme's picture where the theme has one, and the lists
// live exactly as long as someone holds them.
#include "uImageModules.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace dd {
namespace {

constexpr int kSize = 32;

QImage Render(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    return icon.pixmap(QSize(kSize, kSize), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

int OpaquePixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128;
    return count;
}

// Points Qt at a theme search path of our own and selects `theme`, then puts
// the previous settings back.
class TThemeScope {
public:
    TThemeScope(const QString &searchPath, const QString &theme)
        : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName()),
          m_fallbackPaths(QIcon::fallbackSearchPaths()), m_fallbackName(QIcon::fallbackThemeName())
    {
        QIcon::setThemeSearchPaths({searchPath});
        QIcon::setFallbackSearchPaths({});
        QIcon::setFallbackThemeName(theme);
        QIcon::setThemeName(theme);
    }
    ~TThemeScope()
    {
        QIcon::setThemeSearchPaths(m_paths);
        QIcon::setFallbackSearchPaths(m_fallbackPaths);
        QIcon::setFallbackThemeName(m_fallbackName);
        QIcon::setThemeName(m_name);
    }

private:
    QStringList m_paths;
    QString m_name;
    QStringList m_fallbackPaths;
    QString m_fallbackName;
};

struct TListCase {
    const char *name;
    std::shared_ptr<TImageList> (*acquire)();
    int count;
};

const TListCase kLists[] = {
    {"ilQuorla", AcquireQuorlaImages, QuorlaImageCount},
    {"ilKwPack", AcquireKwPackImages, KwPackImageCount},
};

TEST(ImageLists, EveryIndexDrawsAPictureOfItsOwnWithoutATheme)
{
    QTemporaryDir empty;
    TThemeScope noTheme(empty.path(), QStringLiteral("no-such-theme"));
    for (const TListCase &list : kLists) {
        SCOPED_TRACE(list.name);
        const std::shared_ptr<TImageList> images = list.acquire();
        ASSERT_EQ(images->Count(), list.count);
        QList<QImage> pictures;
        for (int i = 0; i < list.count; ++i) {
            const QIcon icon = images->Icon(i);
            ASSERT_FALSE(icon.isNull()) << "index " << i;
            const QImage picture = Render(icon);
            // Something is drawn, and not a filled square.
            const int opaque = OpaquePixels(picture);
            EXPECT_GT(opaque, kSize * kSize / 10) << "index " << i;
            EXPECT_LT(opaque, kSize * kSize) << "index " << i;
            for (int j = 0; j < pictures.size(); ++j)
                EXPECT_NE(picture, pictures[j]) << "index " << i << " looks like index " << j;
            pictures.append(picture);
            // A disabled button shows the picture faded.
            EXPECT_NE(Render(icon, QIcon::Disabled), picture) << "index " << i;
        }
        EXPECT_TRUE(images->Icon(list.count).isNull());
        EXPECT_TRUE(images->Icon(-1).isNull());
    }
}

TEST(ImageLists, TheThemesPictureIsTakenWhereTheThemeHasOne)
{
    QTemporaryDir root;
    const QString theme = root.filePath(QStringLiteral("test-theme"));
    ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/actions")));
    QFile index(theme + QStringLiteral("/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Test\nDirectories=actions\n\n"
                "[actions]\nSize=32\nType=Scalable\nMinSize=8\nMaxSize=256\n");
    index.close();
    QImage magenta(kSize, kSize, QImage::Format_ARGB32);
    magenta.fill(QColor(255, 0, 255));
    for (const QString &name : {KwPackThemeName(kpPlay), KwPackThemeName(kpFlipHorizontalOff)})
        ASSERT_TRUE(magenta.save(theme + QStringLiteral("/actions/") + name + QStringLiteral(".png")));
    TThemeScope scope(root.path(), QStringLiteral("test-theme"));

    const std::shared_ptr<TImageList> images = AcquireKwPackImages();
    const QImage play = Render(images->Icon(kpPlay));
    EXPECT_EQ(play.pixelColor(kSize / 2, kSize / 2), QColor(255, 0, 255));
    // The frame steps are drawn whatever the theme holds.
    EXPECT_NE(Render(images->Icon(kpFrameForward)).pixelColor(kSize / 2, kSize / 2), QColor(255, 0, 255));
    // On and off of one theme picture still differ: the "on" index has a
    // highlight around it.
    const QImage off = Render(images->Icon(kpFlipHorizontalOff));
    const QImage on = Render(images->Icon(kpFlipHorizontalOn));
    EXPECT_EQ(off.pixelColor(1, 1), QColor(255, 0, 255));
    EXPECT_NE(on.pixelColor(1, 1), QColor(255, 0, 255));
    EXPECT_EQ(on.pixelColor(kSize / 2, kSize / 2), QColor(255, 0, 255));
}

TEST(ImageLists, AListLivesFromItsFirstReferenceToItsLast)
{
    std::weak_ptr<TImageList> watch;
    {
        const std::shared_ptr<TImageList> navman = AcquireKwPackImages();
        const std::shared_ptr<TImageList> audman = AcquireKwPackImages();
        EXPECT_EQ(navman, audman);
        EXPECT_NE(navman, AcquireQuorlaImages());
        watch = navman;
    }
    EXPECT_TRUE(watch.expired());
    const std::shared_ptr<TImageList> again = AcquireKwPackImages();
    EXPECT_EQ(again->Count(), KwPackImageCount);
}

} // namespace
} // namespace dd
