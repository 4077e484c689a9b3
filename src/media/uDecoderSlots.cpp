/*
 * Keeps the decoder choices as stored actions and turns them into the three filter records a build
 * reads. Applying the private folder resets the decoders' settings key from the folder's reg file,
 * loads the modules found under its LAV folder as factories, and makes sure the six private and
 * system records exist; when private filters are wanted, it then applies that choice again.
 * ChooseDecoders picks the private or the system record for each slot, drops the instances of the
 * other kind and copies the slots to the builder given to SetBuilder. The hardware settings are
 * written only into a key that already exists.
 */
#include "uDecoderSlots.h"

#include "uDialogService.h"
#include "uFolders.h"
#include "uGraphBuilder.h"
#include "uRegImport.h"
#include "uSettingsHive.h"

#include <QDebug>
#include <QFileInfo>
#include <utility>

namespace dd {

namespace {

constexpr const char *kCategory = "Quorla";

const char *const kPrivateSourceName = "Private LAV Splitter Source";
const char *const kPrivateAudioName = "Private LAV Audio Decoder";
const char *const kPrivateVideoName = "Private LAV Video Decoder";
const char *const kSystemSourceName = "LAV Splitter Source";
const char *const kSystemAudioName = "LAV Audio Decoder";
const char *const kSystemVideoName = "LAV Video Decoder";

// Looks a record up by class id, name and kind. With `create` it adds one when none matches, so
// applying the folder again gives back the same record rather than a duplicate. Without `create`
// it returns null for a record never added.
TFilterRec *Record(const TGuid &id, const char *name, std::uint8_t kind, bool create)
{
    TDecoderLists &lists = DecoderLists();
    TFilterRec *r = lists.FindRecord(id, QString::fromLatin1(name), kind);
    return r || !create ? r : lists.AddRecord(id, QString::fromLatin1(name), kind);
}

// Gives an action the shared settings: its script name also serves as caption, the common
// category, applied when loaded and stored with the preferences. It returns the action so its
// default can be set in the same expression.
template <typename A> A *Setup(A *action, const char *scriptName)
{
    action->SetScriptName(QString::fromLatin1(scriptName));
    action->SetCaption(QString::fromLatin1(scriptName));
    action->SetCategory(QString::fromLatin1(kCategory));
    action->SetApplyWhenLoad(true);
    action->SetIncludePrefs(true);
    return action;
}

} // namespace

TDecoderSlots::TDecoderSlots(QObject *owner) : TKwActionComponent(owner)
{
    CreateNew();
}

QString TDecoderSlots::DefaultPrivateFolder()
{
    const QString shared = SharedDataFolder();
    // An unknown shared folder gives an empty default rather than a relative path.
    return shared.isEmpty() ? QString() : WithTrailingSlash(shared) + QStringLiteral("Vantrel/Private Filters/");
}

QString TDecoderSlots::MissingFileMessage(const QString &file)
{
    return QStringLiteral("Impossible to install the private  LAV filters.\r\nThe file %1 is missing").arg(file);
}

bool TDecoderSlots::HoldsPrivateModules(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    // True as soon as any one of the three modules exists; a folder holding only the video module
    // counts.
    const QString lav = WithTrailingSlash(folder) + QStringLiteral("LAV/");
    for (const char *module : {"LAVSplitter.ax", "LAVAudio.ax", "LAVVideo.ax"})
        if (QFileInfo::exists(lav + QLatin1String(module)))
            return true;
    return false;
}

void TDecoderSlots::CreateActions()
{
    waPrivateFolder = new TWidestringAction(QStringLiteral("waPrivateFolder"), this);
    baUsePrivateFilters = new TBooleanAction(QStringLiteral("baUsePrivateFilters"), this);
    iaHWDecoder = new TIntegerAction(QStringLiteral("iaHWDecoder"), this);
    baEnableCuvidDxva = new TBooleanAction(QStringLiteral("baEnableCuvidDxva"), this);
}

void TDecoderSlots::InitActions()
{
    Setup(waPrivateFolder, "PrivateFolder")->SetDefaultValue(DefaultPrivateFolder());
    Setup(baUsePrivateFilters, "UsePrivateFilters")->SetDefaultValue(true);
    Setup(iaHWDecoder, "HWDecoder")->SetDefaultValue(0);
    Setup(baEnableCuvidDxva, "EnableCuvidDxva")->SetDefaultValue(false);
}

void TDecoderSlots::AttachHandlers()
{
    waPrivateFolder->OnInternalApply = [this](const QString &folder) { ApplyPrivateFolder(folder); };
    baUsePrivateFilters->OnInternalApply = [this](const bool &on) { ChooseDecoders(on); };
    iaHWDecoder->OnInternalApply = [this](const std::int32_t &value) { ApplyHWDecoder(value); };
    baEnableCuvidDxva->OnInternalApply = [this](const bool &on) { ApplyCuvidDxva(on); };
}

void TDecoderSlots::SetBuilder(TGraphBuilder *builder)
{
    m_builder = builder;
    // Copies the current slots at once, so a builder attached after the choice was applied still
    // gets them.
    UpdateBuilder();
}

void TDecoderSlots::UpdateBuilder()
{
    // With no builder the slots stay here only and are copied on the next SetBuilder.
    if (!m_builder)
        return;
    m_builder->SourceSlot = SourceSlot;
    m_builder->VideoSlot = VideoSlot;
    m_builder->AudioSlot = AudioSlot;
}

void TDecoderSlots::ApplyPrivateFolder(const QString &value)
{
    const QString folder = WithTrailingSlash(value);
    if (OnShowFolder)
        OnShowFolder(folder);
    // The key is deleted before the import, so values the new reg file does not set are gone
    // rather than kept from before.
    TSettingsHive &hive = SettingsHive();
    RegDeleteKey(hive, QString::fromLatin1(kLbvKeyName)); // absent the first time
    const QString regFile = folder + QStringLiteral("LAV/LBV.reg");
    if (QFileInfo::exists(regFile)) {
        const TRegImportResult imported = ImportRegFile(hive, regFile);
        // A failed import is only logged; the modules below are still registered.
        if (!imported.Ok)
            qWarning().noquote() << "Import of" << regFile << "failed:" << imported.Error;
    } else if (HoldsPrivateModules(folder) || (m_interactive && baUsePrivateFilters->Value())) {
        // Modules without their settings, or a folder the user chose for
        // them: tell.  A folder without any module is just not in use.
        DialogService().ShowMessage(MissingFileMessage(regFile));
    }
    // The folder is stored first; CreateFilter later gives it to system records as the folder to
    // leave out.
    TDecoderLists &lists = DecoderLists();
    lists.SetPrivateFolder(folder);
    const QString lav = folder + QStringLiteral("LAV/");
    // Each module is registered only when its file exists; a missing one gets no factory, so its
    // private record later creates no filter.
    if (QFileInfo::exists(lav + QStringLiteral("LAVSplitter.ax")))
        lists.AddFactory(classids::SplitterSource, lav + QStringLiteral("LAVSplitter.ax"));
    if (QFileInfo::exists(lav + QStringLiteral("LAVAudio.ax")))
        lists.AddFactory(classids::AudioDecoder, lav + QStringLiteral("LAVAudio.ax"));
    if (QFileInfo::exists(lav + QStringLiteral("LAVVideo.ax")))
        lists.AddFactory(classids::VideoDecoder, lav + QStringLiteral("LAVVideo.ax"));
    // The six records (once: a record of the same class id, name and kind is
    // the same record).
    Record(classids::SplitterSource, kPrivateSourceName, kPrivateFilter, true);
    Record(classids::AudioDecoder, kPrivateAudioName, kPrivateFilter, true);
    Record(classids::VideoDecoder, kPrivateVideoName, kPrivateFilter, true);
    Record(classids::VideoDecoder, kSystemVideoName, kRegisteredFilter, true);
    Record(classids::AudioDecoder, kSystemAudioName, kRegisteredFilter, true);
    Record(classids::SplitterSource, kSystemSourceName, kRegisteredFilter, true);
    // With private filters wanted, the choice is applied again so the slots move to the records
    // just made. m_interactive is cleared for that call, so ChooseDecoders shows no second
    // missing-file message, and it is restored afterwards.
    if (baUsePrivateFilters->Value()) {
        // The folder's state was told above, if at all.
        const bool interactive = std::exchange(m_interactive, false);
        baUsePrivateFilters->Apply();
        m_interactive = interactive;
    }
}

void TDecoderSlots::ChooseDecoders(bool wanted)
{
    const QString folder = DecoderLists().PrivateFolder();
    // Private records serve only when wanted and the folder holds at least one module. For
    // example, wanted with an empty folder falls back to the system records silently, because the
    // message also needs a non-empty folder.
    const bool usePrivate = wanted && HoldsPrivateModules(folder);
    if (wanted && !usePrivate && m_interactive && !folder.isEmpty())
        DialogService().ShowMessage(MissingFileMessage(WithTrailingSlash(folder) + QStringLiteral("LAV/LAVVideo.ax")));
    // Until the private folder has been applied the records do not exist.
    const std::uint8_t kind = usePrivate ? kPrivateFilter : kRegisteredFilter;
    const std::uint8_t other = usePrivate ? kRegisteredFilter : kPrivateFilter;
    // Lookups without create: before ApplyPrivateFolder has run these are null, and the builder
    // gets empty slots.
    SourceSlot = Record(classids::SplitterSource, usePrivate ? kPrivateSourceName : kSystemSourceName, kind, false);
    VideoSlot = Record(classids::VideoDecoder, usePrivate ? kPrivateVideoName : kSystemVideoName, kind, false);
    AudioSlot = Record(classids::AudioDecoder, usePrivate ? kPrivateAudioName : kSystemAudioName, kind, false);
    // The records of the kind not chosen lose their instances, so a filter made earlier from that
    // set is released rather than kept alive.
    for (auto [id, name] : {std::pair{classids::SplitterSource, usePrivate ? kSystemSourceName : kPrivateSourceName},
                            std::pair{classids::VideoDecoder, usePrivate ? kSystemVideoName : kPrivateVideoName},
                            std::pair{classids::AudioDecoder, usePrivate ? kSystemAudioName : kPrivateAudioName}})
        if (TFilterRec *r = Record(id, name, other, false))
            r->SetInstance(nullptr);
    UpdateBuilder();
}

void TDecoderSlots::ApplyHWDecoder(int value)
{
    TSettingsHive &hive = SettingsHive();
    // The value is written only into an existing key; without it nothing is written and the
    // options page is not told.
    if (!hive.KeyExists(QString::fromLatin1(kHWAccelKey)))
        return;
    if (auto key = hive.OpenKey(QString::fromLatin1(kHWAccelKey)))
        key->WriteInteger(QString::fromLatin1(kHWAccelValue), value);
    if (OnShowHWDecoder)
        OnShowHWDecoder(value);
}

void TDecoderSlots::ApplyCuvidDxva(bool on)
{
    TSettingsHive &hive = SettingsHive();
    // The same rule as ApplyHWDecoder; the switch is stored as 1 or 0.
    if (!hive.KeyExists(QString::fromLatin1(kHWAccelKey)))
        return;
    if (auto key = hive.OpenKey(QString::fromLatin1(kHWAccelKey)))
        key->WriteInteger(QString::fromLatin1(kHWAccelCuvidValue), on ? 1 : 0);
    if (OnShowCuvidDxva)
        OnShowCuvidDxva(on);
}

void TDecoderSlots::Shutdown()
{
    // Turned off first, so the switch back at shutdown shows no message.
    m_interactive = false;
    // ChooseDecoders(false) selects the system records and releases the private instances. The
    // settings key is then deleted, so no imported settings remain.
    if (baUsePrivateFilters->Value())
        ChooseDecoders(false);
    RegDeleteKey(SettingsHive(), QString::fromLatin1(kLbvKeyName));
}

} // namespace dd
