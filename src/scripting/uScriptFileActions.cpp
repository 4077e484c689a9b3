// The script page's names and texts for its file manager's actions.

#include "uScriptFileActions.h"

#include "uFichierMan.h"

namespace dd {

void NameScriptFileActions(TFichierMan &ficman)
{
    // Pairs each action with its script name, caption and hint, so that one loop names them all.
    struct TNames {
        TCustomAbstractAction *action;
        const char *scriptName;
        const char *caption;
        const char *hint;
    };
    // Each action pointer must already exist, so the manager must have created its actions before
    // this runs; every entry is dereferenced directly.
    const TNames table[] = {
        {ficman.naNewFile, "NewScript", "Nouveau...", "Ouvrir un nouveau fichier"},
        {ficman.waOpenFile, "OpenScript", "Ouvrir...", "Ouvrir un fichier"},
        {ficman.waCurrentFileName, "CurrentScriptName", "Fichier Courant", "Fichier courant actuellement ouvert"},
        {ficman.baOpenLastFile, "OpenLastScript", "Fichier précédent", "Ouvrir le fichier précédent au démarrage"},
        {ficman.waInitialDir, "InitialDirScript", "Dossier initial",
         "Si vous changez ce dossier, alors les fichiers à ouvrir y seront recherchés"},
        {ficman.naPasteFile, "PasteScript", "Coller", "Coller un fichier"},
        {ficman.naSaveFile, "SaveScript", "Enregistrer", "Enregistrer le fichier courant"},
        {ficman.waSaveFileAs, "SaveScriptAs", "Enregistrer sous...", "Nommer et Enregistrer le fichier courant"},
        {ficman.naCloseFile, "CloseScript", "Fermer", "Fermer le fichier sélectionné"},
        {ficman.naParentFolder, "ScriptParentFolder", "Dossier parent",
         "Ouvrir le dossier parent du fichier sélectionné"},
    };
    // The texts are UTF-8 literals with accented letters, hence the fromUtf8 conversions.
    for (const TNames &names : table) {
        names.action->SetScriptName(QString::fromUtf8(names.scriptName));
        names.action->SetCaption(QString::fromUtf8(names.caption));
        names.action->SetHint(QString::fromUtf8(names.hint));
    }
    // The recent entries keep their names ("Recent1", "RecentFilename1"),
    // which no other list uses, and their captions, which follow the files.
    for (TNopeAction *recent : ficman.naRecent)
        recent->SetHint(QStringLiteral("Ouvrir le fichier récemment utilisé"));
}

} // namespace dd
