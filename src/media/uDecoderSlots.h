#pragma once
// TDecoderSlots: the decoder choices of the main window as a component that
// owns their actions (category "Quorla", applied when loaded, stored):
//   waPrivateFolder    PrivateFolder      the folder of the private modules
//   baUsePrivateFilters UsePrivateFilters private or system decoders
//   iaHWDecoder        HWDecoder          hardware decoding family (0..5)
//   baEnableCuvidDxva  EnableCuvidDxva    CUVID processing switch
// and the three graph slots (source, video decoder, audio decoder) that a
// build reads.  Applying the private folder deletes the decoders' settings
// key "Software\LBV", imports "LAV/LBV.reg" from the folder (or tells the user
// it is missing), registers the modules found in "LAV/" and creates the six
// private and system records.  The private records fill the slots only while
// the private folder holds at least one module; otherwise the system's
// decoders serve even with baUsePrivateFilters on (its default), so a
// machine without private modules plays out of the box.  Main thread.

#include "uDecoders.h"
#include "uWndComponent.h"

namespace dd {

class TGraphBuilder;

class TDecoderSlots : public TKwActionComponent {
    Q_OBJECT
public:
    static constexpr const char *kLbvKeyName = "HKCU\\Software\\LBV";

    explicit TDecoderSlots(QObject *owner = nullptr);

    TWidestringAction *waPrivateFolder = nullptr;
    TBooleanAction *baUsePrivateFilters = nullptr;
    TIntegerAction *iaHWDecoder = nullptr;
    TBooleanAction *baEnableCuvidDxva = nullptr;

    TFilterRec *SourceSlot = nullptr;
    TFilterRec *VideoSlot = nullptr;
    TFilterRec *AudioSlot = nullptr;
    // A builder whose slots follow these (not owned; may be null).
    void SetBuilder(TGraphBuilder *builder);

    // For the options page: the folder editor and the hardware controls.
    std::function<void(const QString &folder)> OnShowFolder;
    std::function<void(int index)> OnShowHWDecoder;
    std::function<void(bool on)> OnShowCuvidDxva;

    // The default of waPrivateFolder: the shared data folder + 
    // "Vantrel/Private Filters/"; empty when that folder is unknown.
    static QString DefaultPrivateFolder();
    // The message shown when the settings file of the modules is missing.
    static QString MissingFileMessage(const QString &file);
    // Whether `folder` (ending with a delimiter) holds a private module in
    // its "LAV/" folder.
    static bool HoldsPrivateModules(const QString &folder);

    // Off while the preferences are being loaded, on once the user is in
    // charge.  While off, a missing installation of the private decoders is
    // not told (the defaults ask for them on every machine); while on,
    // asking for them without their modules is told.
    void SetInteractive(bool on) { m_interactive = on; }

    // At shutdown, after the graph was reset: back to the system records and
    // the decoders' settings key deleted.
    void Shutdown();

protected:
    void CreateActions() override;
    void InitActions() override;
    void AttachHandlers() override;

private:
    void ApplyPrivateFolder(const QString &folder);
    void ChooseDecoders(bool wanted);
    void ApplyHWDecoder(int value);
    void ApplyCuvidDxva(bool on);
    void UpdateBuilder();

    TGraphBuilder *m_builder = nullptr;
    bool m_interactive = false;
};

} // namespace dd
