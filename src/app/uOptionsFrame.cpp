/*
 * Builds the Options page: a fixed 688 × 512 frame holding a tab widget with four pages, each
 * built as a parentless widget and filled with controls placed by absolute geometry. Each page
 * lays out for a width of 660 with 12-pixel margins. Controls that the main window wires are kept
 * as public members. The explanatory notes are read-only link edits. Pickers are not created here;
 * PickerRect gives their place under a label.
 */
#include "uOptionsFrame.h"

#include "uColor.h"
#include "uLinkEdit.h"
#include "uRadioGroup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace dd {

const char *const TOptionsFrame::kPrefsHint =
    "Indicate where the Preferences will be saved in order to retrieve them at next launch.";
const char *const TOptionsFrame::kDossierOuvrirHint =
    "This folder will be used by the command \"Open...\" to open files.";
const char *const TOptionsFrame::kDossierFavoriHint =
    "The preferred folder may be opened with the key F7 and loaded\r\nwith all videos contained inside.";
const char *const TOptionsFrame::kHardwareNote =
    "These are the hardware decoders that the LAV video decoder may use.<br>"
    "After a change, load the video again to see its effect,<br>"
    "then keep the decoder that gives the best result.";

namespace {

// Page controls are inset 12 pixels on each side, hence the recurring kPageWidth - 24.
constexpr int kPageWidth = 660;

// A note spans the page between its margins and is 90 pixels high from the given top.
TLinkEdit *MakeNote(QWidget *page, const char *name, int top)
{
    auto *note = new TLinkEdit(page);
    note->setObjectName(QString::fromLatin1(name));
    note->setGeometry(12, top, kPageWidth - 24, 90);
    return note;
}

// The text is read as Latin-1, so only Latin-1 literals come out unchanged.
QLabel *MakeLabel(QWidget *parent, const char *text, int left, int top, int width)
{
    auto *label = new QLabel(QString::fromLatin1(text), parent);
    label->setGeometry(left, top, width, 20);
    return label;
}

} // namespace

TOptionsFrame::TOptionsFrame(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("OptionsFrame"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    // Set on the frame, the 15-pixel Arial font is inherited by every child control.
    QFont arial(QStringLiteral("Arial"));
    arial.setPixelSize(15);
    setFont(arial);

    // The close link takes the bottom right corner.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    // The height 512 - 8 - 64 = 440 leaves a 64-pixel strip below the tabs for the close link, and
    // the 8-pixel inset applies to the top and both sides.
    PageControl->setGeometry(8, 8, kWidth - 16, kHeight - 8 - 64);
    PageControl->setUsesScrollButtons(false);

    // Preferences
    auto *prefs = new QWidget;
    // Item indexes follow the list: 0 normal, 1 portable, 2 do not save.
    rgPrefs = new TRadioGroup(QStringLiteral("How to save the preferences when quit"),
                              {QStringLiteral("Normal Mode (registry)"), QStringLiteral("Portable Mode (USB key)"),
                               QStringLiteral("Do not save when quit")},
                              prefs);
    rgPrefs->setObjectName(QStringLiteral("rgPrefs"));
    rgPrefs->setGeometry(12, 12, kPageWidth - 24, 130);
    rgPrefs->setToolTip(QString::fromLatin1(kPrefsHint));
    lePrefsNote = MakeNote(prefs, "lePrefsNote", 160);
    // addTab reparents the page to the tab widget, which then owns and frees it.
    PageControl->addTab(prefs, QStringLiteral("Preferences"));

    // Files
    FilesPage = new QWidget;
    labFichierBase = MakeLabel(FilesPage, "Database Filename", 12, 12, kPageWidth - 24);
    labFichierExifTool = MakeLabel(FilesPage, "Exiftool file", 12, 82, kPageWidth - 24);
    leFilesNote = MakeNote(FilesPage, "leFilesNote", 160);
    PageControl->addTab(FilesPage, QStringLiteral("Files"));

    // Folders
    auto *folders = new QWidget;
    gbDossiers = new QGroupBox(QStringLiteral("Folders for opening videos"), folders);
    gbDossiers->setGeometry(12, 8, kPageWidth - 24, 130);
    // The group box is already inset 12, so labels inside it lose 12 more on each side (kPageWidth
    // - 48).
    labDossierOuvrir = MakeLabel(gbDossiers, "Default folder for opening videos", 12, 24, kPageWidth - 48);
    labDossierOuvrir->setToolTip(QString::fromLatin1(kDossierOuvrirHint));
    labDossierFavori = MakeLabel(gbDossiers, "Preferred folder ( to be opened with F7)", 12, 76, kPageWidth - 48);
    labDossierFavori->setToolTip(QString::fromLatin1(kDossierFavoriHint));
    gbPrivateFilters = new QGroupBox(QStringLiteral("Private Filters"), folders);
    gbPrivateFilters->setGeometry(12, 146, kPageWidth - 24, 110);
    cbUseprivateFilters = new QCheckBox(QStringLiteral("Use private filters"), gbPrivateFilters);
    cbUseprivateFilters->setObjectName(QStringLiteral("cbUseprivateFilters"));
    cbUseprivateFilters->setGeometry(12, 24, kPageWidth - 48, 22);
    labPrivateFolder = MakeLabel(gbPrivateFilters, "Folder for private filters", 12, 52, kPageWidth - 48);
    leFoldersNote = MakeNote(folders, "leFoldersNote", 270);
    // This limits the note to 80 pixels, so it ends at 350 rather than 360.
    leFoldersNote->setFixedHeight(80);
    PageControl->addTab(folders, QStringLiteral("Folders"));

    // Hardware Acceleration
    auto *hardware = new QWidget;
    gbHWDecoder = new TRadioGroup(QStringLiteral("Hardware Decoder to use"),
                                  {QStringLiteral("None"), QStringLiteral("NVIDIA CUVID"),
                                   QStringLiteral("Intel QuickSync"), QStringLiteral("DXVA2 (copy back)"),
                                   QStringLiteral("DXVA2 (native)"), QStringLiteral("D3D11")},
                                  hardware);
    gbHWDecoder->setObjectName(QStringLiteral("gbHWDecoder"));
    // Indexes run 0 None through 5 D3D11, in list order.
    gbHWDecoder->setGeometry(12, 8, 300, 210);
    cbEnableCuvidDXVA = new QCheckBox(QStringLiteral("Enable CUVID DXVA processing "), hardware);
    cbEnableCuvidDXVA->setObjectName(QStringLiteral("cbEnableCuvidDXVA"));
    cbEnableCuvidDXVA->setGeometry(330, 20, kPageWidth - 342, 22);
    leHardwareNote = MakeNote(hardware, "leHardwareNote", 230);
    // This note is given its text here, as rich text in which each <br> starts a new line.
    leHardwareNote->SetRichText(QString::fromLatin1(kHardwareNote));
    PageControl->addTab(hardware, QStringLiteral("Hardware Acceleration"));

    // Read-only, so the user can select the notes' text but not change it.
    for (TLinkEdit *note : {lePrefsNote, leFilesNote, leFoldersNote, leHardwareNote})
        note->setReadOnly(true);
}

QRect TOptionsFrame::PickerRect(const QLabel *label)
{
    // Example: a label at (12, 12) gives QRect(12, 34, 660 - 24 - 24 + 12 = 624, 26), 2 pixels
    // below the 20-high label; its right edge at 636 matches the page margin.
    return QRect(label->x(), label->y() + 22, kPageWidth - 24 - 2 * label->x() + 12, 26);
}

} // namespace dd
