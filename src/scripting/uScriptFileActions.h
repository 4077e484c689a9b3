#pragma once
// The names and texts the script page gives its document file manager's
// actions.  A file manager creates its actions with general names
// ("ParentFolder", "OpenFile"); the script page's copy is one more list in
// the shared script host, beside the file box's own "ParentFolder", so its
// actions take names of their own ("ScriptParentFolder", "OpenScript") and
// the page's French captions and hints.  Called once, after the manager
// created its actions and before it is hooked into the host.

namespace dd {

class TFichierMan;

void NameScriptFileActions(TFichierMan &ficman);

} // namespace dd
