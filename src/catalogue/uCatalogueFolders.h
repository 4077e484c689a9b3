#pragma once
// The two data folders the catalogue's defaults are built on.  Returned
// without a trailing "/".

#include <QString>

namespace dd {

// $XDG_DATA_HOME when absolute, otherwise ~/.local/share; empty when no home
// folder is known.
QString CatalogueUserDataFolder();
// The first absolute folder of $XDG_DATA_DIRS, otherwise /usr/local/share.
QString CatalogueSharedDataFolder();

} // namespace dd
