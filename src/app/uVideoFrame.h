#pragma once
// TVideoFrame: the video side of the main window.  From top to bottom: the
// format line labFileName, the video area and the chapter bar sbVideo.  The
// video area shows either the video panel PanelVideo, which the video manager
// draws the picture on (its video control is a child filling the panel), or
// the message area rxVue with one of the message pages, with the loading
// animation above it while a file loads.  leExternalPreview replaces the
// picture while the external window shows it.
//
// User-interface thread only.

#include <QFrame>
#include <QRect>
#include <QString>

class QLabel;

namespace dd {

class TAnimatedImage;
class TLinkEdit;
class TStatusBar;

// Fits a picture of w × h into `area`, keeping its aspect, centred (see the
// source for the cases of empty sides).  `withOffset` false gives the
// offsets inside the area instead of adding its origin.
QRect FitPicture(int w, int h, const QRect &area, bool withOffset = true);

// The panel that shows the picture: application-workspace colour, its
// caption centred until a video control covers it.
class TVideoPanel : public QWidget {
    Q_OBJECT
public:
    explicit TVideoPanel(QWidget *parent = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    // The video control given to the panel fills it from now on (not owned
    // beyond Qt's parenting; null removes the link).
    void SetVideoControl(QWidget *control);
    QWidget *VideoControl() const { return m_control; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_caption;
    QWidget *m_control = nullptr;
};

class TVideoFrame : public QFrame {
    Q_OBJECT
public:
    // The message pages.
    enum TPageKind { kFailed = 1, kAudioOnly = 2, kLoading = 4, kNotFound = 5, kWelcome = 8, kNoSelection = 9 };
    // The band kept free under labFileName.
    static constexpr int kLabelBand = 50;

    explicit TVideoFrame(QWidget *parent = nullptr);

    // The page's mark-up.  `fileName` is the file name without its folder
    // as the list shows it (written in lower case), `drive` the disk to
    // connect (page 5).  Both are plain texts, escaped here.
    static QString PageText(int kind, const QString &fileName, const QString &drive);
    // The note shown in place of the picture while the external window is
    // on: for the file named `fileName` (without its folder; escaped here),
    // or, when it is empty, for no file yet.
    static QString ExternalNoteText(const QString &fileName);
    // The disk part of a missing file's path: the first folder of the path
    // that does not exist ("/media/me/DISK"); when every folder exists, the
    // mount point that holds the file's folder.
    static QString DriveOf(const QString &path);

    // What the pages name: the current file's list name and full path.
    void SetCurrentFile(const QString &listName, const QString &path);
    // The picture size the video panel is fitted to.
    void SetPictureSize(int width, int height);

    // Composes the page into rxVue and shows it in place of the picture.
    // Errors while composing or showing leave the previous content.
    void ShowMessagePage(int kind);
    // The loading page with its animation.
    void ShowLoading();
    // The page last composed (0 before any).
    int CurrentPage() const { return m_page; }
    // Fills a panel with the application-workspace colour.
    static void PaintBackground(QWidget *panel);

    // Places the controls for the frame's size (run on every resize).
    void FrameResize();
    // The rectangle the picture and the messages are placed in.
    QRect VideoArea() const;

    QLabel *labFileName = nullptr;
    TAnimatedImage *an = nullptr;
    TLinkEdit *rxVue = nullptr;
    TVideoPanel *PanelVideo = nullptr;
    TStatusBar *sbVideo = nullptr;
    TLinkEdit *leExternalPreview = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_listName;
    QString m_path;
    int m_pictureWidth = 0;
    int m_pictureHeight = 0;
    int m_page = 0;
};

} // namespace dd
