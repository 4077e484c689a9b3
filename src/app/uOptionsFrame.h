#pragma once
// TOptionsFrame: the Options page's content (688 × 512, Arial), four tabs of
// settings.  The frame only holds the controls; the main window wires each
// one to the action it sets, so a change made here goes through that action
// (and is recorded in a macro like any other change).
// User-interface thread only.

#include <QFrame>

class QCheckBox;
class QGroupBox;
class QLabel;
class QTabWidget;

namespace dd {

class TLinkEdit;
class TRadioGroup;

class TOptionsFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 688;
    static constexpr int kHeight = 512;

    static const char *const kPrefsHint;
    static const char *const kDossierOuvrirHint;
    static const char *const kDossierFavoriHint;
    static const char *const kHardwareNote;

    explicit TOptionsFrame(QWidget *parent = nullptr);

    QTabWidget *PageControl = nullptr;

    // "Preferences"
    TRadioGroup *rgPrefs = nullptr;
    TLinkEdit *lePrefsNote = nullptr;

    // "Files"; the pickers of the database and exiftool files go in the
    // two rows below these labels.
    QLabel *labFichierBase = nullptr;
    QLabel *labFichierExifTool = nullptr;
    QWidget *FilesPage = nullptr;
    TLinkEdit *leFilesNote = nullptr;

    // "Folders"
    QGroupBox *gbDossiers = nullptr;
    QLabel *labDossierOuvrir = nullptr;
    QLabel *labDossierFavori = nullptr;
    QGroupBox *gbPrivateFilters = nullptr;
    QCheckBox *cbUseprivateFilters = nullptr;
    QLabel *labPrivateFolder = nullptr;
    TLinkEdit *leFoldersNote = nullptr;

    // "Hardware Acceleration"
    TRadioGroup *gbHWDecoder = nullptr;
    QCheckBox *cbEnableCuvidDXVA = nullptr;
    TLinkEdit *leHardwareNote = nullptr;

    // Where a picker of each row goes (in its page's coordinates).
    static QRect PickerRect(const QLabel *label);
};

} // namespace dd
