// The script host's built-in routines and declarations that need no action:
// files and folders (findfirst, forcedirectories, ...), showmessage, sleep,
// the constants and types table, and the graphics declarations.  Used by the
// command-line runner; the dialog and event-loop parts are callbacks so that
// a GUI host can serve them its own way.
#pragma once

#include "uPascalEngine.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace dd::pascal {

// Script strings reach the file routines and these callbacks as UTF-8
// (TextToUtf8), so a file name read from a folder in another encoding comes
// back as the same bytes.
class TScriptBuiltins {
public:
    // Shows a message and waits for the user (the runner prints it).
    std::function<void(const std::string &)> showMessage;
    // Lets the event loop handle pending events (the runner has none).
    std::function<void()> processMessages;
    // Moves a file to the trash; MoveToTrash below when not set.
    std::function<bool(const std::string &)> moveToTrash;

    // Declares everything in the order the host uses: the built-in
    // routines, the constants and types, then the graphics declarations.
    // Call from the engine's compile event.  False if any was refused.
    bool Declare(TPascalEngine &engine);

    // Path helpers with "/" as the delimiter (exposed for tests).
    static std::string ChangeFileExt(const std::string &file, const std::string &ext);
    static std::string ExtractFileName(const std::string &file);
    static std::string ExtractFilePath(const std::string &file);
    static std::string ExtractFileExt(const std::string &file);
    // Renames or moves a file or folder without ever replacing an existing
    // target; across file systems by copy then delete.  Empty on success,
    // else the reason.
    static std::string MoveFile(const std::string &from, const std::string &to);
    // Moves a file to the freedesktop trash of the user ($XDG_DATA_HOME/Trash);
    // false when it cannot.
    static bool MoveToTrash(const std::string &file);

private:
    // The one open search of findfirst / findnext.
    std::string m_folder;
    std::vector<std::string> m_entries;
    size_t m_next = 0;
};

// Compiles and runs the engine's script and writes the report lines a host
// shows: the compiler messages, "*** Compilation succeeded ***" or
// "### Compilation Failed", then "*** Succesfully Executed ***" or
// "### Error while executing: " + the error.  Returns 0 on success, 1 when
// compilation failed, 2 when the run failed.
int CompileAndRun(TPascalEngine &engine, std::ostream &out);

} // namespace dd::pascal
