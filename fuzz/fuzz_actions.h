#pragma once
// One typed action of every family in one list, each with a script name and
// a command-line switch, as a manager creates its actions: what the
// preferences and switch targets feed their input to.

#include "uScriptAction.h"
#include "uWndComponent.h"

#include <QString>

namespace dd::fuzz {

struct TAllFamilies {
    TKwActionList list;
    TNopeAction *nope = new TNopeAction(QStringLiteral("naNope"), &list);
    TCheckAction *check = new TCheckAction(QStringLiteral("caCheck"), &list);
    TWidestringAction *text = new TWidestringAction(QStringLiteral("waText"), &list);
    TWStringsAction *strings = new TWStringsAction(QStringLiteral("saStrings"), &list);
    TFontAction *font = new TFontAction(QStringLiteral("faFont"), &list);
    TIntegerAction *integer = new TIntegerAction(QStringLiteral("iaInteger"), &list);
    TColorAction *color = new TColorAction(QStringLiteral("iaColor"), &list);
    TDoubleAction *real = new TDoubleAction(QStringLiteral("daDouble"), &list);
    TPointAction *point = new TPointAction(QStringLiteral("paPoint"), &list);
    TBooleanAction *boolean = new TBooleanAction(QStringLiteral("baBoolean"), &list);
    TRectAction *rect = new TRectAction(QStringLiteral("raRect"), &list);

    TAllFamilies()
    {
        // Script names and switches are the ids without their prefix
        // ("Check", "check"); every action applies when loaded.
        for (TCustomAbstractAction *action : list.TypedActions()) {
            const QString name = action->InternalId().mid(2);
            action->SetScriptName(name);
            action->SetSwitch(name.toLower());
            action->SetApplyWhenLoad(true);
        }
    }
};

} // namespace dd::fuzz
