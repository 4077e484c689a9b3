#pragma once
// The folders the program's defaults are built on: the user's documents and
// videos folders (XDG user directories), the per-user and shared data folders
// (XDG base directories) and the folder of the program file.
//
// Folders are returned without a trailing "/" (except the root itself); use
// WithTrailingSlash where a delimiter must follow.  Nothing here creates a
// folder.  Any thread may call these; they read the environment at each call.

#include <QString>

namespace dd {

// The user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs) when it
// exists, otherwise the home folder.  Never empty.
QString DocumentsFolder();

// The user's videos folder (XDG_VIDEOS_DIR) when it exists and is not the
// home folder itself (user-dirs.dirs marks a disabled entry that way);
// otherwise empty, so the caller applies its own fallback.
QString VideosFolder();

// $XDG_DATA_HOME when set to an absolute path, otherwise ~/.local/share.
QString PerUserDataFolder();

// $XDG_STATE_HOME when set to an absolute path, otherwise ~/.local/state.
QString PerUserStateFolder();

// The first absolute folder of $XDG_DATA_DIRS, otherwise /usr/local/share.
QString SharedDataFolder();

// The folder of the running executable; empty before the application object
// exists.
QString ProgramFolder();

// folder + "/" unless it already ends with one.  An empty folder stays empty,
// so a default built on a folder that could not be found stays relative
// instead of silently pointing at the root.
QString WithTrailingSlash(const QString &folder);

} // namespace dd
