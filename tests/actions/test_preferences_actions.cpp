// Every action family saved by the real preferences component into each store
// and loaded back into fresh actions.

#include "uPreferences.h"
#include "uScriptAction.h"
#include "uSettingsHive.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace dd;

namespace {

// One action of each family, named after the family.
struct Family {
    // Each family member is owned through unique_ptr, and the save and load phases build separate
    // Family objects, so any value a loaded action shows can only have come through the store.
    std::unique_ptr<TCheckAction> check = std::make_unique<TCheckAction>();
    std::unique_ptr<TWidestringAction> text = std::make_unique<TWidestringAction>();
    std::unique_ptr<TWStringsAction> lines = std::make_unique<TWStringsAction>();
    std::unique_ptr<TFontAction> font = std::make_unique<TFontAction>();
    std::unique_ptr<TIntegerAction> integer = std::make_unique<TIntegerAction>();
    std::unique_ptr<TColorAction> color = std::make_unique<TColorAction>();
    std::unique_ptr<TDoubleAction> real = std::make_unique<TDoubleAction>();
    std::unique_ptr<TPointAction> point = std::make_unique<TPointAction>();
    std::unique_ptr<TBooleanAction> boolean = std::make_unique<TBooleanAction>();
    std::unique_ptr<TRectAction> rect = std::make_unique<TRectAction>();

    // The saving and the loading Family both run this constructor, so every action carries the
    // same script name in both phases; the failure messages below print that name.
    Family()
    {
        check->SetScriptName("Play");
        text->SetScriptName("Folder");
        lines->SetScriptName("Recent");
        font->SetScriptName("InlayFont");
        integer->SetScriptName("Volume");
        color->SetScriptName("BorderColor");
        real->SetScriptName("Speed");
        point->SetScriptName("Position");
        boolean->SetScriptName("Loop");
        rect->SetScriptName("Bounds");
    }
    // Returns ten non-owning pointers, one per family, in a fixed order; they stay valid only
    // while this Family lives.
    std::vector<TCustomAbstractAction *> All() const
    {
        return {check.get(), text.get(), lines.get(), font.get(), integer.get(),
                color.get(), real.get(), point.get(), boolean.get(), rect.get()};
    }
};

} // namespace

TEST(PreferencesActions, EveryFamilyRoundTripsThroughEachStore)
{
    TFont font;
    font.Name = "DejaVu Sans";
    font.Size = 14;
    font.Italic = true;
    font.Color = 0x00FF00;

    // Each pass gets its own temporary folder and hive, so the two stores never see each other's
    // data; SCOPED_TRACE tags any failure with the mode being tested.
    for (TSavePreferences mode : {spRegistre, spPortable}) {
        SCOPED_TRACE(mode);
        QTemporaryDir dir;
        TSettingsHive hive(dir.filePath("hive.db3"));
        {
            TQuorlaPreferences gp;
            gp.SetHive(&hive);
            gp.SetProgramFolder(dir.path());
            gp.SetMode(mode);
            Family saved;
            saved.check->SetChecked(true);
            // The apostrophe and the dollar sign check that text comes back verbatim, neither
            // quoted nor expanded.
            saved.text->SetValue("/home/me/It's $here");
            // An item holding "=" and an empty last item are both kept in the expected list, so
            // the store must neither split the one nor drop the other.
            saved.lines->SetArray({"one", "two=2", ""});
            saved.font->SetValue(font);
            saved.integer->SetValue(-7);
            saved.color->SetValue(-16777201);
            saved.real->SetValue(0.125);
            saved.point->SetXY(10, -20);
            saved.boolean->SetValue(true);
            saved.rect->SetLRTB(1, 2, 3, 4);
            // Every save happens inside the "mainform" section; the loading object opens the same
            // name to find the values.
            ASSERT_TRUE(gp.OpenSection("mainform"));
            for (TCustomAbstractAction *a : saved.All())
                EXPECT_TRUE(a->SaveToPrefs(gp)) << a->ScriptName().toStdString();
            gp.CloseSection();
        }
        TQuorlaPreferences gp;
        gp.SetHive(&hive);
        gp.SetProgramFolder(dir.path());
        // The loading object is never told the mode; DetectMode must work it out from what the
        // first object wrote, and ASSERT_EQ ends the pass if it picks the other store.
        gp.SetMode(gp.DetectMode());
        ASSERT_EQ(gp.Mode(), mode);
        Family loaded;
        ASSERT_TRUE(gp.OpenSection("mainform"));
        for (TCustomAbstractAction *a : loaded.All())
            EXPECT_TRUE(a->LoadFromPrefs(gp)) << a->ScriptName().toStdString();
        gp.CloseSection();
        EXPECT_TRUE(loaded.check->isChecked());
        EXPECT_EQ(loaded.text->Value(), "/home/me/It's $here");
        EXPECT_EQ(loaded.lines->Value(), (QStringList{"one", "two=2", ""}));
        EXPECT_EQ(loaded.font->Value(), font);
        EXPECT_EQ(loaded.integer->Value(), -7);
        EXPECT_EQ(loaded.color->Value(), -16777201);
        EXPECT_EQ(loaded.real->Value(), 0.125);
        EXPECT_EQ(loaded.point->Value(), (TPoint{10, -20}));
        EXPECT_TRUE(loaded.boolean->Value());
        EXPECT_EQ(loaded.rect->Value(), (TRect{1, 3, 2, 4})) << "SetLRTB takes left, right, top, bottom";
    }
}

TEST(PreferencesActions, WithoutAStoreActionsKeepTheirDefaults)
{
    QTemporaryDir dir;
    TSettingsHive hive(dir.filePath("hive.db3"));
    // Neither SetMode nor OpenSection is called here, so each load below runs with no store chosen
    // and no section open.
    TQuorlaPreferences gp;
    gp.SetHive(&hive);
    gp.SetProgramFolder(dir.path());
    Family loaded;
    loaded.integer->SetDefaultValue(33);
    loaded.lines->SetDefaultValue({"d"});
    // The load results are not checked; what matters is that every action keeps the value it
    // already had.
    for (TCustomAbstractAction *a : loaded.All())
        a->LoadFromPrefs(gp);
    // The defaults set before loading survive: the integer stays 33 and the list stays {"d"}.
    EXPECT_EQ(loaded.integer->Value(), 33);
    EXPECT_EQ(loaded.lines->Value(), QStringList{"d"});
    // Saving likewise reports failure when there is no store to write to.
    EXPECT_FALSE(loaded.integer->SaveToPrefs(gp));
}
