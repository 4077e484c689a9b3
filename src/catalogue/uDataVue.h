#pragma once
// The data view: the chosen file's name and its exiftool listing, either a
// summary of eleven tags and the encoder or every tag, in two mark-up
// controls of which exactly one shows.  A small "Exif" panel near the
// bottom right corner switches between them: a click on it is told to
// OnExifPanelClick (the main window executes caShowFullExif with it, whose
// applies call ShowFullExif).  Main thread only.

#include <QFrame>
#include <QLabel>
#include <functional>

namespace dd {

class TCheckAction;
class TLinkEdit;
class TVideoFichier;

// The clickable "Exif" panel.
class TExifPanel : public QLabel {
    Q_OBJECT
public:
    explicit TExifPanel(QWidget *parent = nullptr);
    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

class TDataVue : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 260;

    explicit TDataVue(QWidget *parent = nullptr);

    TLinkEdit *leLimitedExif = nullptr;
    TLinkEdit *leFullExif = nullptr;
    TExifPanel *ExifPanel = nullptr;
    std::function<void()> OnExifPanelClick;

    // Fills both views from the record's name, companion flags and Exif.
    void ShowRecord(const TVideoFichier &record);
    // Empties both views.
    void Clear();
    // true: the full list shows; false: the summary.
    void ShowFullExif(bool full);
    bool FullExifShown() const { return m_full; }
    // Lets action choose the view: its applies call ShowFullExif, a click on
    // the panel executes it (which toggles it).  The view shows its state.
    void AttachShowFullExif(TCheckAction *action);

    // "scn  " or five blanks, then "srt" or three blanks.
    static QString Flags(bool hasScn, bool hasSrt);
    // The text of one view: the name centred in bold, the body, the flags
    // centred in grey.
    static QString RecordText(const QString &listName, const QString &body, const QString &flags);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_full = false;
};

} // namespace dd
