// Filter records in a real graph, decoder links through the real preferences
// store, the private folder and hardware settings on a private settings hive,
// the audio renderer's volume scale, the DV manager's events and the walks
// over an element's pads.

#include "media_test_support.h"

#include "uAudioRenderer.h"
#include "uDVMan.h"
#include "uDecoderSlots.h"
#include "uDecoders.h"
#include "uGstIterate.h"
#include "uPreferences.h"
#include "uScriptedDialogService.h"
#include "uSettingsHive.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dd;

namespace {

// Three records share the name "Dup". Each AddToGraph takes the next free name in the order added,
// whatever the class id: records[0] gets "Dup", records[1] "Dup_1" and records[2] "Dup_2".
// Removing the middle one clears its instance and frees only that name, so the count drops from 3
// to 2.
TEST(FilterRecords, ATakenNameIsRetriedWithACounterAndRemovalReleases)
{
    test::InitGStreamer();
    TFilterGraph graph("test graph");
    TDecoderLists &lists = DecoderLists();
    TFilterRec *records[] = {lists.AddRecord(classids::VideoDecoder, "Dup", kRegisteredFilter),
                             lists.AddRecord(classids::AudioDecoder, "Dup", kRegisteredFilter),
                             lists.AddRecord(classids::VideoDecoder, "Dup", kRegisteredFilter)};
    const char *names[] = {"Dup", "Dup_1", "Dup_2"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(records[i]->AddToGraph(graph));
        EXPECT_EQ(graph.FindFilterByName(names[i]), records[i]->Instance()) << names[i];
    }
    EXPECT_EQ(graph.FilterCount(), 3);
    EXPECT_TRUE(records[1]->RemoveFromGraph());
    EXPECT_EQ(records[1]->Instance(), nullptr);
    EXPECT_EQ(graph.FindFilterByName("Dup_1"), nullptr);
    EXPECT_EQ(graph.FilterCount(), 2);
    // records[1] is already out of the graph, so its second RemoveFromGraph result is not checked.
    // The count reaching 0 shows the other two were removed.
    for (TFilterRec *r : records)
        r->RemoveFromGraph();
    EXPECT_EQ(graph.FilterCount(), 0);
}

// A given-instance record starts empty and keeps the element it was handed. The no-decoder record
// and a private record without a module produce no element. A registered record makes its own
// element on GetInstance.
TEST(FilterRecords, GivenInstancesAreKeptAndNothingIsMadeForNullOrMissingModules)
{
    test::InitGStreamer();
    TDecoderLists &lists = DecoderLists();
    TFilterRec *given = lists.AddRecord(classids::FramesNotifier, "Vantrel's FramesNotifier", kGivenInstance);
    EXPECT_EQ(given->GetInstance(), nullptr);
    // Sink takes the new identity element's floating reference, so the wrapper owns it for the
    // whole test while the record only points at it.
    const TGstRef<GstElement> element = TGstRef<GstElement>::Sink(gst_element_factory_make("identity", nullptr));
    given->SetInstance(element.Get());
    given->SetInstance(nullptr); // "none" leaves a given instance in place
    EXPECT_EQ(given->GetInstance(), element.Get());

    // The built-in no-decoder record yields no element, just as a private record whose module is
    // absent does below.
    EXPECT_EQ(lists.NoVideoDecoder->GetInstance(), nullptr);
    TFilterRec *privateVideo = lists.AddRecord(classids::VideoDecoder, "No module here", kPrivateFilter);
    EXPECT_EQ(privateVideo->GetInstance(), nullptr);

    // Unlike the given record above, which kept its element, this registered record drops its
    // instance when handed an outside element.
    TFilterRec *system = lists.AddRecord(classids::VideoDecoder, "System video", kRegisteredFilter);
    ASSERT_NE(system->GetInstance(), nullptr);
    system->SetInstance(element.Get()); // kinds 0 and 1 release whatever is given
    EXPECT_EQ(system->Instance(), nullptr);
}

// The built-in records and links are checked by index. Adding or reordering built-in entries
// changes these expectations: the two no-decoder records come first, then the two DTV-DVD ones,
// then five video links and one audio link.
TEST(FilterRecords, BuiltInRecordsAndLinksInTheirOrder)
{
    TDecoderLists &lists = DecoderLists();
    ASSERT_GE(lists.Records().size(), 4u);
    EXPECT_EQ(lists.Records()[0]->Name, "No Video decoder");
    EXPECT_EQ(lists.Records()[1]->Name, "No Audio decoder");
    EXPECT_EQ(lists.Records()[2]->Name, "Microsoft DTV-DVD Video Decoder");
    EXPECT_EQ(lists.Records()[3]->Name, "Microsoft DTV-DVD Audio Decoder");
    ASSERT_EQ(lists.BuiltinVideoLinks.Count(), 5);
    EXPECT_EQ(lists.BuiltinVideoLinks[2].SubType.ToString(), "{8D2D71CB-243F-45E3-B2D8-5FD7967EC09B}");
    EXPECT_EQ(lists.BuiltinVideoLinks[4].SubType, TGuid::FromFourCC("avc1"));
    ASSERT_EQ(lists.BuiltinAudioLinks.Count(), 1);
    EXPECT_EQ(lists.BuiltinAudioLinks[0].SubType.ToString(), "{E06D802C-DB46-11CF-B4D1-00805F6CBBEA}");
}

// The preferences go to a hive file inside a temporary folder that is removed with it, so saving
// and loading start from an empty store.
TEST(DecoderLinks, RoundTripThroughTheStoreWithoutTheGivenInstance)
{
    QTemporaryDir dir;
    TSettingsHive hive(dir.filePath("hive.db3"));
    TQuorlaPreferences gp;
    gp.SetHive(&hive);
    gp.SetProgramFolder(dir.path());
    gp.SetMode(spRegistre);

    TDecoderLists &lists = DecoderLists();
    TFilterRec *system = lists.AddRecord(classids::VideoDecoder, "LAV Video Decoder", kRegisteredFilter);
    TFilterRec *given = lists.AddRecord(classids::FramesNotifier, "Vantrel's FramesNotifier", kGivenInstance);
    TFilterRec *priv = lists.AddRecord(classids::VideoDecoder, "Private LAV Video Decoder", kPrivateFilter);
    const TGuid h264 = TGuid::FromFourCC("H264"), hevc = TGuid::FromFourCC("HEVC"), mpeg = TGuid::FromFourCC("mp4v");
    TDecoderLinks links;
    links.SetLink(guids::MediaTypeVideo, h264, guids::FormatVideoInfo2, system);
    links.SetLink(guids::MediaTypeVideo, hevc, TGuid{}, given);
    links.SetLink(guids::MediaTypeVideo, mpeg, TGuid{}, priv);
    // Setting the same major, sub and format key again replaces the entry in place. The list stays
    // at 3: index 0 h264/system, 1 hevc/given, 2 mpeg/priv.
    links.SetLink(guids::MediaTypeVideo, h264, guids::FormatVideoInfo2, system); // replaces, no duplicate
    ASSERT_EQ(links.Count(), 3);

    ASSERT_TRUE(gp.OpenSection("mainform"));
    ASSERT_TRUE(gp.OpenSection("VideoDecoders"));
    EXPECT_TRUE(links.SaveToPrefs(gp));
    QStringList keys;
    gp.GetKeyNames(keys);
    // The given-instance link at index 1 is not saved. The saved keys keep their list positions,
    // dc0 for h264 and dc2 for mpeg, with no dc1.
    EXPECT_EQ(keys, (QStringList{"dc0", "dc2"})) << "the numbers keep the list indexes";
    // An entry with a GUID that cannot be read is skipped.
    ASSERT_TRUE(gp.OpenSection("dc7"));
    // dc7 holds only an unreadable major type. LoadFromPrefs still returns true and loads the
    // other two entries.
    gp.WriteString("majortype", "{not a guid}");
    gp.CloseSection();

    TDecoderLinks loaded;
    // Each saved entry is resolved back to a record already in the lists, so loaded[1] is the very
    // priv pointer. The hevc key was never saved, so its lookup gives -1.
    EXPECT_TRUE(loaded.LoadFromPrefs(gp, lists));
    ASSERT_EQ(loaded.Count(), 2);
    EXPECT_EQ(loaded[0].SubType, h264);
    EXPECT_EQ(loaded[0].FormatType, guids::FormatVideoInfo2);
    EXPECT_EQ(loaded[0].Record, system);
    EXPECT_EQ(loaded[1].SubType, mpeg);
    EXPECT_EQ(loaded[1].Record, priv) << "found again by class id, name and kind";
    EXPECT_EQ(loaded.IndexOfType(guids::MediaTypeVideo, hevc, TGuid{}), -1);
}

// Each test gets a fresh settings hive in a temporary folder, installed for SettingsHive() to
// return and removed in TearDown. It also gets a "Private Filters/" folder with an empty LAV
// subfolder. The scripted dialog service's calls are what the tests count.
class PrivateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::InitGStreamer();
        InstallSettingsHive(std::make_unique<TSettingsHive>(dir.filePath("hive.db3")));
        // The trailing slash matters: paths are built as folder + "LAV/...", and the expected
        // message text joins folder directly to "LAV/LBV.reg".
        folder = dir.filePath("Private Filters") + "/";
        QDir().mkpath(folder + "LAV");
    }
    void TearDown() override { InstallSettingsHive(nullptr); }

    // Writes a minimal .reg file in registry-export text form, with CRLF line ends. It defines the
    // HWAccel key with HWAccel set to 0, the value the hardware test expects in the hive once the
    // folder is set.
    void WriteRegFile()
    {
        QFile reg(folder + "LAV/LBV.reg");
        ASSERT_TRUE(reg.open(QIODevice::WriteOnly));
        reg.write("Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\LBV\\Video\\HWAccel]\r\n\"HWAccel\"=dword:00000000\r\n");
    }
    // Starts at -1, so a missing key reads as -1, distinct from the imported 0.
    std::int32_t HiveInteger(const char *name)
    {
        std::int32_t value = -1;
        if (auto key = SettingsHive().OpenKey(kHWAccelKey))
            key->ReadInteger(name, value);
        return value;
    }

    QTemporaryDir dir;
    QString folder;
    TScriptedDialogService dialogs;
};

TEST_F(PrivateFolder, HardwareSettingsAreWrittenOnlyOnceTheKeyIsImported)
{
    TDecoderSlots decoders;
    decoders.iaHWDecoder->SetValue(3);
    EXPECT_FALSE(SettingsHive().KeyExists(kHWAccelKey)) << "no key, nothing written";

    // Setting the folder imports the .reg without any message. The value then reads 0 from the
    // file, not the 3 set before the key existed.
    WriteRegFile();
    decoders.waPrivateFolder->SetValue(folder);
    EXPECT_EQ(dialogs.CountCalls(TScriptedDialogService::Kind::Message), 0);
    EXPECT_EQ(HiveInteger(kHWAccelValue), 0);
    // Once the key exists, each setting is written straight through: 4 for the decoder choice, and
    // 1 for the CUVID/DXVA flag set to true.
    decoders.iaHWDecoder->SetValue(4);
    EXPECT_EQ(HiveInteger(kHWAccelValue), 4);
    decoders.baEnableCuvidDxva->SetValue(true);
    EXPECT_EQ(HiveInteger(kHWAccelCuvidValue), 1);

    // Shutdown removes the whole Software\LBV tree from the hive, not only the HWAccel key.
    decoders.Shutdown();
    EXPECT_FALSE(SettingsHive().KeyExists("Software\\LBV"));
}

TEST_F(PrivateFolder, MissingSettingsFileIsToldAndModulesThatDoNotLoadGiveNoFilter)
{
    // Not a plugin at all: the factory stays empty.
    QFile module(folder + "LAV/LAVVideo.ax");
    ASSERT_TRUE(module.open(QIODevice::WriteOnly));
    module.write("not a module");
    module.close();

    // Private filters are on before the folder is set, so setting the folder both registers a
    // factory and looks for LBV.reg. Its absence gives exactly one message, whose text must match
    // character for character.
    TDecoderSlots decoders;
    decoders.baUsePrivateFilters->SetValue(true);
    const int factories = DecoderLists().FactoryCount();
    decoders.waPrivateFolder->SetValue(folder);
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].text, "Impossible to install the private  LAV filters.\r\nThe file " + folder +
                                           "LAV/LBV.reg is missing");
    // Each registration adds one factory: one here and one more on the second Apply.
    EXPECT_EQ(DecoderLists().FactoryCount(), factories + 1);
    ASSERT_NE(decoders.VideoSlot, nullptr);
    EXPECT_EQ(decoders.VideoSlot->Name, "Private LAV Video Decoder");
    EXPECT_EQ(decoders.VideoSlot->Kind, kPrivateFilter);
    EXPECT_EQ(decoders.VideoSlot->GetInstance(), nullptr);
    // No splitter module file is in the folder, so the source slot has no instance either.
    EXPECT_EQ(decoders.SourceSlot->GetInstance(), nullptr) << "no splitter module";

    // Applying again registers again; the latest registration serves.
    decoders.waPrivateFolder->Apply();
    EXPECT_EQ(DecoderLists().FactoryCount(), factories + 2);
    const TPrivateFactory *factory = DecoderLists().FindFactory(classids::VideoDecoder);
    ASSERT_NE(factory, nullptr);
    EXPECT_FALSE(factory->Plugin) << "a file that is no plugin leaves the factory empty";

    // Turning private filters off switches the video slot back to the registered record named "LAV
    // Video Decoder".
    decoders.baUsePrivateFilters->SetValue(false);
    EXPECT_EQ(decoders.VideoSlot->Name, "LAV Video Decoder");
    EXPECT_EQ(decoders.VideoSlot->Kind, kRegisteredFilter);
}

TEST_F(PrivateFolder, WithoutModulesTheSystemDecodersServeAndOnlyTheUserIsTold)
{
    TDecoderSlots decoders;
    // As the preferences load it: the defaults ask for private decoders.
    decoders.waPrivateFolder->SetValue(folder);
    // Private filters are requested at load time with no modules present, so every slot silently
    // falls back to a registered filter.
    decoders.baUsePrivateFilters->Apply();
    // The streamed text is evaluated only when the check fails, that is, only when a call exists
    // to index.
    EXPECT_TRUE(dialogs.Calls().empty()) << dialogs.Calls()[0].text.toStdString();
    ASSERT_NE(decoders.VideoSlot, nullptr);
    EXPECT_EQ(decoders.VideoSlot->Kind, kRegisteredFilter);
    EXPECT_EQ(decoders.SourceSlot->Kind, kRegisteredFilter);
    EXPECT_EQ(decoders.AudioSlot->Kind, kRegisteredFilter);

    // The user asks for them: told once, the system's decoders still serve.
    decoders.SetInteractive(true);
    decoders.baUsePrivateFilters->SetValue(false);
    decoders.baUsePrivateFilters->SetValue(true);
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_TRUE(dialogs.Calls()[0].text.endsWith("LAV/LAVVideo.ax is missing")) << dialogs.Calls()[0].text.toStdString();
    EXPECT_EQ(decoders.VideoSlot->Kind, kRegisteredFilter);

    // Choosing a folder without modules while they are on: one message.
    decoders.waPrivateFolder->SetValue(folder + "elsewhere/");
    EXPECT_EQ(dialogs.Calls().size(), 2u);
}

// Volumes on the 0..10000 scale map to attenuation in hundredths of a decibel: 0 gives -10000 and
// 10000 gives 0. The out-of-range inputs -5 and 20000 clamp to those ends.
TEST(AudioRenderer, VolumeScaleToAttenuation)
{
    const std::pair<int, int> table[] = {{0, -10000}, {1000, -2499}, {5000, -752}, {9000, -114},
                                         {10000, 0},  {-5, -10000},  {20000, 0}};
    for (auto [volume, attenuation] : table)
        EXPECT_EQ(VolumeToAttenuation(volume), attenuation) << volume;
    // AttenuationToGain turns hundredths of a decibel into a linear factor: -2000 is -20 dB, and
    // 10^(-20/20) = 0.1. The floor, -10000, is expected to give exactly 0.0, that is, silence.
    EXPECT_EQ(AttenuationToGain(-10000), 0.0);
    EXPECT_DOUBLE_EQ(AttenuationToGain(0), 1.0);
    EXPECT_NEAR(AttenuationToGain(-2000), 0.1, 1e-12); // -20 dB

    test::InitGStreamer();
    TFilterGraph graph("volume graph");
    TGstRef<GstElement> renderer = TAudioRenderer::Create();
    ASSERT_TRUE(renderer);
    // The graph clamps 12000 to 10000 with no renderer present. It keeps the last value set, 1000,
    // and the renderer takes it on when AddFilter adds it.
    graph.SetVolume(12000);
    EXPECT_EQ(graph.Volume(), 10000) << "clamped";
    graph.SetVolume(1000);
    ASSERT_EQ(graph.AddFilter(renderer.Get(), TAudioRenderer::kName), S_OK);
    EXPECT_EQ(TAudioRenderer::FromElement(renderer.Get())->Volume(), 1000) << "the graph's volume reaches a renderer added later";
}

// Two request pads give the tee two source pads to walk. refs snapshots the reference counts of
// the tee and both pads, so each way out of a walk can be checked against the starting counts.
TEST(GstIterate, EveryWayOutOfAWalkGivesBackTheReferencesItTook)
{
    test::InitGStreamer();
    const TGstRef<GstElement> tee = TGstRef<GstElement>::Sink(gst_element_factory_make("tee", nullptr));
    ASSERT_TRUE(tee);
    GstPad *pads[2] = {gst_element_request_pad_simple(tee.Get(), "src_%u"),
                       gst_element_request_pad_simple(tee.Get(), "src_%u")};
    const auto refs = [&] {
        return std::vector<int>{GST_OBJECT_REFCOUNT_VALUE(tee.Get()), GST_OBJECT_REFCOUNT_VALUE(pads[0]),
                                GST_OBJECT_REFCOUNT_VALUE(pads[1])};
    };
    const std::vector<int> before = refs();

    int visited = 0;
    // A true return lets the walk go on. This visitor always returns true, so both pads are seen
    // and the walk returns true.
    EXPECT_TRUE(ForEachSourcePad(tee.Get(), [&](GstPad *) { return ++visited > 0; }));
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(refs(), before) << "walked to the end";

    visited = 0;
    // Returning false on the first pad stops the walk after one visit, yet ForEachSourcePad still
    // returns true.
    EXPECT_TRUE(ForEachSourcePad(tee.Get(), [&](GstPad *) { return ++visited < 1; }));
    EXPECT_EQ(visited, 1);
    EXPECT_EQ(refs(), before) << "stopped by the visitor";

    // An exception thrown by the visitor passes out of ForEachSourcePad, and the counts must still
    // match the starting ones.
    EXPECT_THROW(ForEachSourcePad(tee.Get(), [](GstPad *) -> bool { throw std::runtime_error("visit"); }),
                 std::runtime_error);
    EXPECT_EQ(refs(), before) << "left by an exception";

    // Each request pad is released from the tee, and the reference the request returned is
    // dropped.
    for (GstPad *pad : pads) {
        gst_element_release_request_pad(tee.Get(), pad);
        gst_object_unref(pad);
    }
}

// The DV manager turns WM_DV_CODE and WM_DV_SCENE messages that carry a frame record into its
// callbacks. Each send has already run them by the time the vectors are checked.
TEST(DVMan, CodesAndScenesReachTheEvents)
{
    TDVMan dv;
    std::vector<std::pair<QString, QString>> codes;
    std::vector<std::pair<char, int>> scenes;
    dv.OnDVcode = [&](const QString &date, const QString &timecode) { codes.emplace_back(date, timecode); };
    dv.OnSceneStart = [&](const TDVframeData &d) { scenes.emplace_back('S', d.FrameNumber); };
    dv.OnSceneEnd = [&](const TDVframeData &d) { scenes.emplace_back('E', d.FrameNumber); };
    dv.NoDatecodeStr = "no date";

    TDVframeData record;
    record.FrameNumber = 7;
    // An invalid date shows NoDatecodeStr instead of the stale text, while the valid timecode
    // shows its own text.
    record.DateValid = false;
    record.DateText = "stale";
    record.TimecodeValid = true;
    record.TimecodeText = "1:02:03:04";
    TMessageWindow::SendMessage(dv.Handle(), WM_DV_CODE, 0, 0, record);
    record.DateValid = true;
    record.DateText = "15/06/2021 - 14:25:36";
    // With the timecode invalid, the callback receives "  -  " in its place.
    record.TimecodeValid = false;
    TMessageWindow::SendMessage(dv.Handle(), WM_DV_CODE, 0, 0, record);
    // A message without a record raises no callback.
    TMessageWindow::SendMessage(dv.Handle(), WM_DV_CODE); // no record: nothing
    EXPECT_EQ(codes, (std::vector<std::pair<QString, QString>>{{"no date", "1:02:03:04"},
                                                               {"15/06/2021 - 14:25:36", "  -  "}}));

    // Scene kind 0 raises the start callback, 1 the end callback and 2 neither. Both callbacks
    // receive the record's frame number, 7.
    for (std::intptr_t kind : {0, 1, 2})
        TMessageWindow::SendMessage(dv.Handle(), WM_DV_SCENE, 0, kind, record);
    EXPECT_EQ(scenes, (std::vector<std::pair<char, int>>{{'S', 7}, {'E', 7}}));
}

} // namespace
