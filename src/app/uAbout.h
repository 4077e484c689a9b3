#pragma once
// TAboutFrame: the About page's content (920 × 580, button-face colour),
// shown by the application manager and filled each time it opens: the
// program's picture and title, a column naming the program, its author and
// its last update with links to its home page, documentation and forum, a
// warning column with a mail link, and the close link.
// User-interface thread only.

#include <QFrame>

class QLabel;

namespace dd {

class TLinkEdit;

// The title painted with a white shadow of 3 pixels under maroon letters.
class TShadowLabel : public QWidget {
    Q_OBJECT
public:
    explicit TShadowLabel(QWidget *parent = nullptr);
    QString Text() const { return m_text; }
    void SetText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

class TAboutFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 920;
    static constexpr int kHeight = 580;

    explicit TAboutFrame(QWidget *parent = nullptr);

    // Writes the page's texts for the program `title` last updated on `date`.
    void Fill(const QString &title, const QString &date);

    // The texts Fill writes.
    static QString InfosText(const QString &title, const QString &date);
    static QString WarningText();

    QLabel *Image1 = nullptr;
    TShadowLabel *labTitre = nullptr;
    QLabel *Image2 = nullptr;
    QFrame *Bevel1 = nullptr;
    TLinkEdit *leInfos = nullptr;
    TLinkEdit *leAvertissement = nullptr;
    TLinkEdit *leClose = nullptr;

private:
    void WireLinks(TLinkEdit *edit);
};

} // namespace dd
