// The preferences component over its real stores: mode detection and the
// deletion of the other modes' stores, composite values through each back-end,
// the window hooks and the save dialog's answers.

#include "uIniPreferencesMan.h"
#include "uPreferences.h"
#include "uRegPreferencesMan.h"
#include "uSettingsHive.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/scoped_hive.h"

using namespace dd;

namespace {

// Records each caption it is asked with and returns the preset answer; an empty optional plays the
// dialog closed without a choice.
class FixedChooser : public IModeChooser {
public:
    std::optional<TSavePreferences> answer;
    QStringList captions;
    std::optional<TSavePreferences> ChooseMode(const QString &caption) override
    {
        captions.append(caption);
        return answer;
    }
};

// Gives each test its own hive file and program folder inside a temporary directory, so mode
// detection sees only what that test creates.
struct Stores {
    QTemporaryDir dir;
    TSettingsHive hive{dir.filePath("hive.db3")};
    QString programFolder = dir.filePath("bin");
    Stores() { QDir().mkpath(programFolder); }
    // Each test calls this right after constructing the component, before it sets or detects a
    // mode.
    void Configure(TQuorlaPreferences &gp)
    {
        gp.SetHive(&hive);
        gp.SetProgramFolder(programFolder);
    }
    // The portable file is looked for in the program folder.
    QString Ini() const { return programFolder + "/DoDidove.ini"; }
};

// Covers each value kind, with a negative number, a quote and $ in a string, an empty list item
// and a = inside one.
void WriteSampleValues(IPreferences &p)
{
    ASSERT_TRUE(p.OpenSection("mainform"));
    EXPECT_TRUE(p.WriteBool("Play", true));
    EXPECT_TRUE(p.WriteInteger("Volume", -42));
    EXPECT_TRUE(p.WriteString("Folder", "/tmp/it's $HOME"));
    EXPECT_TRUE(p.WriteFloat("Speed", 2.25));
    EXPECT_TRUE(p.WritePoint("Pos", TPoint{3, -4}));
    EXPECT_TRUE(p.WriteRect("Bounds", TRect{1, 2, 300, 400}));
    EXPECT_TRUE(p.WriteStrings("Recent", QStringList{"a", "", "c=d"}));
    TFont font;
    font.Name = "Arial";
    font.Size = 20;
    font.Bold = true;
    font.Underline = true;
    font.Color = 0x0000FF;
    font.Pitch = fpFixed;
    EXPECT_TRUE(p.WriteFont("Inlay", font));
    EXPECT_TRUE(p.CloseSection());
}

void CheckSampleValues(IPreferences &p, TSavePreferences mode)
{
    ASSERT_TRUE(p.OpenSection("mainform"));
    EXPECT_TRUE(p.ReadBool("Play", false));
    EXPECT_EQ(p.ReadInteger("Volume", 0), -42);
    EXPECT_EQ(p.ReadString("Folder", ""), "/tmp/it's $HOME");
    EXPECT_EQ(p.ReadFloat("Speed", 0), 2.25);
    EXPECT_EQ(p.ReadPoint("Pos", {}), (TPoint{3, -4}));
    EXPECT_EQ(p.ReadRect("Bounds", {}), (TRect{1, 2, 300, 400}));
    EXPECT_EQ(p.ReadStrings("Recent", {"default"}), (QStringList{"a", "", "c=d"}));
    const TFont font = p.ReadFont("Inlay", TFont{});
    EXPECT_EQ(font.Name, "Arial");
    EXPECT_EQ(font.Size, 20);
    EXPECT_TRUE(font.Bold && font.Underline && !font.Italic && !font.StrikeOut);
    EXPECT_EQ(font.Color, 0x0000FF);
    EXPECT_EQ(font.Pitch, fpFixed);
    // Missing values give the defaults; a missing list gives its default lines.
    EXPECT_EQ(p.ReadInteger("Nothing", 7), 7);
    EXPECT_EQ(p.ReadRect("NoRect", TRect{9, 9, 9, 9}), (TRect{9, 9, 9, 9}));
    // The file back-end creates a missing section when it opens it, so a
    // list that was never saved reads as an empty list there.
    const QStringList expected = mode == spPortable ? QStringList{} : QStringList{"x", "y"};
    EXPECT_EQ(p.ReadStrings("NoList", {"x", "y"}), expected);
    EXPECT_EQ(p.ReadFont("NoFont", TFont{}), TFont{});
    p.CloseSection();
}

} // namespace

TEST(Preferences, CompositeValuesRoundTripThroughEachStore)
{
    // Each mode gets fresh stores; a second component must then detect the mode from what the
    // first one left behind.
    for (TSavePreferences mode : {spRegistre, spPortable}) {
        SCOPED_TRACE(mode);
        Stores stores;
        {
            TQuorlaPreferences gp;
            stores.Configure(gp);
            gp.SetMode(mode);
            WriteSampleValues(gp);
            CheckSampleValues(gp, mode);
        } // the portable file is written here
        TQuorlaPreferences gp;
        stores.Configure(gp);
        EXPECT_EQ(gp.DetectMode(), mode);
        gp.SetMode(gp.DetectMode());
        CheckSampleValues(gp, mode);
    }
}

TEST(Preferences, NoStoreGivesDefaultsAndRefusesWrites)
{
    Stores stores;
    TQuorlaPreferences gp;
    stores.Configure(gp);
    // With no hive key and no file the mode is spNone: sections do not open, writes fail and reads
    // give the defaults.
    EXPECT_EQ(gp.DetectMode(), spNone);
    EXPECT_FALSE(gp.OpenSection("mainform"));
    EXPECT_FALSE(gp.WriteInteger("a", 1));
    EXPECT_FALSE(gp.WriteRect("r", {}));
    EXPECT_FALSE(gp.WriteStrings("s", {"x"}));
    EXPECT_EQ(gp.ReadInteger("a", 5), 5);
    EXPECT_EQ(gp.ReadStrings("s", {"d"}), QStringList{"d"});
}

TEST(Preferences, BothStoresAtStartKeepTheFileAndDeleteTheKeyAndAnEmptyMakerKey)
{
    Stores stores;
    // Both a hive key and the portable file exist before the window is first shown.
    ASSERT_TRUE(stores.hive.OpenKey("Software\\Vantrel\\DoDidove\\mainform", true));
    { TIniPreferencesMan ini(stores.Ini(), true); }
    ASSERT_TRUE(QFile::exists(stores.Ini()));

    QWidget form;
    TQuorlaPreferences gp(&form);
    stores.Configure(gp);
    std::vector<TSavePreferences> changes;
    gp.OnChangeMode = [&](TSavePreferences m) { changes.push_back(m); };
    int loads = 0;
    gp.OnLoadPrefs = [&](TQuorlaPreferences &) { ++loads; };
    form.show();
    form.hide();
    form.show(); // the show hook runs once
    // With both stores present the file wins, and the mode change is reported once. The program's
    // key is deleted, and so is the maker's key it leaves empty.
    EXPECT_EQ(gp.Mode(), spPortable);
    EXPECT_EQ(changes, std::vector<TSavePreferences>{spPortable});
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(stores.hive.KeyExists("Software\\Vantrel\\DoDidove"));
    EXPECT_FALSE(stores.hive.KeyExists("Software\\Vantrel")) << "the maker's key had no subkey left";

    // Another program of the maker keeps the maker's key alive.
    ASSERT_TRUE(stores.hive.OpenKey("Software\\Vantrel\\Other", true));
    // Switching to the hive deletes the portable file; switching to none deletes the program's key
    // but keeps the maker's key, which still has another subkey.
    gp.SetMode(spRegistre);
    EXPECT_FALSE(QFile::exists(stores.Ini()));
    gp.SetMode(spNone);
    EXPECT_FALSE(stores.hive.KeyExists("Software\\Vantrel\\DoDidove"));
    EXPECT_TRUE(stores.hive.KeyExists("Software\\Vantrel\\Other"));
}

TEST(Preferences, HiveReadRulesReachTheCaller)
{
    Stores stores;
    {
        auto key = stores.hive.OpenKey("Software\\Vantrel\\DoDidove\\mainform", true);
        ASSERT_TRUE(key);
        key->WriteInteger("Two", 2);
        key->WriteString("Empty", "");
        // The string is stored without a terminating zero and is still read whole.
        key->WriteValue("NoZero", REG_SZ, QByteArray("h\0i\0", 4));
    }
    TQuorlaPreferences gp;
    stores.Configure(gp);
    gp.SetMode(gp.DetectMode());
    ASSERT_EQ(gp.Mode(), spRegistre);
    ASSERT_TRUE(gp.OpenSection("mainform"));
    // A stored 2 is no Boolean, so ReadBool returns whichever default it is given.
    EXPECT_TRUE(gp.ReadBool("Two", true));
    EXPECT_FALSE(gp.ReadBool("Two", false)) << "a Boolean stored as 2 leaves the default";
    EXPECT_EQ(gp.ReadString("Empty", "default"), "");
    EXPECT_EQ(gp.ReadString("NoZero", ""), "hi");
}

TEST(Preferences, BackEndOnTheProcessHiveKeepsItWhenAnotherIsInstalled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString firstFile = dir.filePath("first.db3");
    test::TScopedHive first(firstFile);
    // Created while the first hive is installed, this back-end keeps writing there after the
    // second hive replaces it.
    TRegPreferencesMan backEnd("Software\\Vantrel\\DoDidove", true);
    test::TScopedHive second(dir.filePath("second.db3"));

    EXPECT_TRUE(backEnd.WriteString("Name", "kept"));
    QString value;
    EXPECT_TRUE(backEnd.ReadString("Name", value));
    EXPECT_EQ(value, "kept");
    EXPECT_FALSE(SettingsHive().KeyExists("Software\\Vantrel\\DoDidove")) << "the new hive is left alone";
    auto key = TSettingsHive(firstFile).OpenKey("Software\\Vantrel\\DoDidove");
    ASSERT_TRUE(key);
    EXPECT_TRUE(key->ReadString("Name", value));
    EXPECT_EQ(value, "kept");
}

TEST(Preferences, CloseAsksWhereToSaveAndARefusalKeepsTheWindowOpen)
{
    Stores stores;
    QWidget form;
    TQuorlaPreferences gp(&form);
    stores.Configure(gp);
    gp.version = "DoDidove 1.0.0 en by Vantrel";
    FixedChooser chooser;
    gp.SetModeChooser(&chooser);
    int ownCloseQueries = 0;
    gp.FormCloseQuery = [&](bool &) { ++ownCloseQueries; };
    int saves = 0;
    gp.OnSavePrefs = [&](TQuorlaPreferences &p) {
        ++saves;
        p.OpenSection("mainform");
        p.WriteInteger("Volume", 80);
        p.CloseSection();
    };
    form.show();
    ASSERT_EQ(gp.Mode(), spNone);

    // Closed without a choice: the close is refused, nothing is written.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(chooser.captions, QStringList{"Saving the preferences of DoDidove"});
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(stores.hive.KeyExists("Software\\Vantrel\\DoDidove"));

    // Then "Normal": the header and the values go to the hive, hooks go away.
    chooser.answer = spRegistre;
    EXPECT_TRUE(form.close());
    // The window's own close query runs on every close attempt, whether refused or not.
    EXPECT_EQ(ownCloseQueries, 2);
    EXPECT_EQ(saves, 1);
    // After a successful save the window hooks are removed.
    EXPECT_FALSE(gp.Hooked());
    auto root = stores.hive.OpenKey("Software\\Vantrel\\DoDidove");
    ASSERT_TRUE(root);
    QString version;
    EXPECT_TRUE(root->ReadString("Version", version));
    EXPECT_EQ(version, "DoDidove 1.0.0 en by Vantrel");
    // The root key holds the header values, in this order, beside the saved sections.
    EXPECT_EQ(root->ValueNames(), (QStringList{"Version", "Last saving", "ExeName"}));
    auto mainform = stores.hive.OpenKey("Software\\Vantrel\\DoDidove\\mainform");
    ASSERT_TRUE(mainform);
    qint32 volume = 0;
    EXPECT_TRUE(mainform->ReadInteger("Volume", volume));
    EXPECT_EQ(volume, 80);
}

TEST(Preferences, ChoosingNoneEndsWithoutSavingAndAsksAgainNextRun)
{
    Stores stores;
    FixedChooser chooser;
    chooser.answer = spNone;
    {
        QWidget form;
        TQuorlaPreferences gp(&form);
        stores.Configure(gp);
        gp.SetModeChooser(&chooser);
        int saves = 0;
        gp.OnSavePrefs = [&](TQuorlaPreferences &) { ++saves; };
        form.show();
        // Choosing none lets the window close without saving and leaves neither store, so the next
        // run detects spNone and asks again.
        EXPECT_TRUE(form.close());
        EXPECT_EQ(saves, 0);
    }
    EXPECT_FALSE(QFile::exists(stores.Ini()));
    EXPECT_FALSE(stores.hive.KeyExists("Software\\Vantrel\\DoDidove"));
}
