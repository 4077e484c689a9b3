/*
 * Registers the host functions, constants and types that scripts can call or name, and implements
 * the file helpers behind them on POSIX paths. Declare adds each function as a Pascal signature
 * plus a lambda. The findfirst, findnext and findclose lambdas share m_folder, m_entries and
 * m_next: findfirst takes the whole listing, and each findnext call returns one more entry from
 * it. Deleting to the recycle bin goes to the host's moveToTrash when it is set, and otherwise to
 * MoveToTrash, which uses the freedesktop.org trash layout. renamefile goes through MoveFile,
 * which reports failure as text, and CompileAndRun compiles, prints the messages and runs the
 * script.
 */
#include "uPasHostBuiltins.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <ostream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace dd::pascal {

namespace fs = std::filesystem;

namespace {

// The constants and types every script sees, in declaration order.
struct TDeclaration {
    const char *name;
    const char *typeOrDeclaration;
    // When isConstant is true, AddConstant receives typeOrDeclaration as the type and value as the
    // value. Otherwise AddType receives typeOrDeclaration as the declaration, and value is unused.
    bool isConstant;
    int64_t value;
};
// Added in table order, so each alias follows what it names: TCLSID and TIID after TGUID,
// TBorderStyle after TFormBorderStyle, TBorderIcons after TBorderIcon, and TOwnerDrawState after
// TEOwnerDrawState.
const TDeclaration kDeclarations[] = {
    {"clMoneyGreen", "Integer", true, 0xC0DCC0},
    {"clSkyBlue", "Integer", true, 0xF0CAA6},
    {"clCream", "Integer", true, 0xF0FBFF},
    {"TAlignment", "(taLeftJustify, taRightJustify, taCenter)", false, 0},
    {"SecsPerDay", "Longint", true, 86400},
    {"MSecPerDay", "Longint", true, 86400000},
    {"HResult", "LongInt", false, 0},
    {"TGUID", "record D1: LongWord; D2: Word; D3: Word; D4: array[0..7] of Byte; end;", false, 0},
    {"TCLSID", "TGUID", false, 0},
    {"TIID", "TGUID", false, 0},
    {"TPoint", "record x,y: Longint; end;", false, 0},
    {"TScrollBarKind", "(sbHorizontal, sbVertical)", false, 0},
    {"TScrollBarInc", "SmallInt", false, 0},
    {"TFormBorderStyle", "(bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)", false, 0},
    {"TBorderStyle", "TFormBorderStyle", false, 0},
    {"TWindowState", "(wsNormal, wsMinimized, wsMaximized)", false, 0},
    {"TFormStyle", "(fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)", false, 0},
    {"TPosition", "(poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, "
                  "poDesktopCenter, poMainFormCenter, poOwnerFormCenter)", false, 0},
    {"TPrintScale", "(poNone, poProportional, poPrintToFit)", false, 0},
    {"TCloseAction", "(caNone, caHide, caFree, caMinimize)", false, 0},
    {"TBorderIcon", "(biSystemMenu, biMinimize, biMaximize, biHelp)", false, 0},
    {"TBorderIcons", "set of TBorderIcon", false, 0},
    {"THELPCONTEXT", "Longint", false, 0},
    {"TRect", "record Left, Top, Right, Bottom: Integer; end;", false, 0},
    {"TEditCharCase", "(ecNormal, ecUpperCase, ecLowerCase)", false, 0},
    {"TScrollStyle", "(ssNone, ssHorizontal, ssVertical, ssBoth)", false, 0},
    {"TComboBoxStyle", "(csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)", false, 0},
    {"TCheckBoxState", "(cbUnchecked, cbChecked, cbGrayed)", false, 0},
    {"TListBoxStyle", "(lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)", false, 0},
    {"TScrollCode", "(scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, "
                    "scEndScroll)", false, 0},
    {"TEOwnerDrawState", "(odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, "
                         "odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)", false, 0},
    {"TTextLayout", "( tlTop, tlCenter, tlBottom )", false, 0},
    {"TOwnerDrawState", "set of TEOwnerDrawState", false, 0},
    {"TSHORTCUT", "WORD", false, 0},
    {"TSavePreferences", "(spRegistre,spPortable,spNone)", false, 0},
};

// Only '/' separates folders, so a backslash is part of a name: ExtractFileName of a\b returns
// a\b.
size_t LastDelimiter(const std::string &file) { return file.rfind('/'); }

// "%" encoding of a path for a .trashinfo file.
std::string EncodePath(const std::string &path)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        // Letters, digits and / - _ . ~ pass through unchanged. Every other byte, including each
        // byte of a multibyte UTF-8 character, becomes % and two upper-case hex digits: a space
        // gives %20, and é (C3 A9 in UTF-8) gives %C3%A9.
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

} // namespace

std::string TScriptBuiltins::ChangeFileExt(const std::string &file, const std::string &ext)
{
    size_t slash = LastDelimiter(file);
    size_t dot = file.rfind('.');
    // A dot counts only if it comes after the last slash, so "a.b/c" with ".txt" gives
    // "a.b/c.txt". Only the last dot is replaced, so "a/c.tar.gz" gives "a/c.tar.txt".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return file.substr(0, dot) + ext;
    return file + ext;
}

std::string TScriptBuiltins::ExtractFileName(const std::string &file)
{
    size_t slash = LastDelimiter(file);
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

std::string TScriptBuiltins::ExtractFilePath(const std::string &file)
{
    size_t slash = LastDelimiter(file);
    // The path keeps its trailing slash, so "/tmp/a.txt" gives "/tmp/". The result is empty when
    // there is no slash.
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::string TScriptBuiltins::ExtractFileExt(const std::string &file)
{
    size_t slash = LastDelimiter(file);
    size_t dot = file.rfind('.');
    // The result includes the dot, so "a/b.txt" gives ".txt", while "a.d/b" gives an empty string.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return file.substr(dot);
    return {};
}

bool TScriptBuiltins::MoveToTrash(const std::string &file)
{
    std::error_code ec;
    // symlink_status does not follow a symbolic link, so a dangling link can still be trashed, and
    // the link itself is moved rather than its target.
    fs::path source = fs::absolute(file, ec);
    if (ec || !fs::exists(fs::symlink_status(source, ec)))
        return false;
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    // XDG_DATA_HOME is used when it is set and non-empty, then HOME/.local/share/Trash. With
    // neither variable set, the call fails.
    fs::path trash = dataHome && *dataHome ? fs::path(dataHome) / "Trash"
                     : home && *home        ? fs::path(home) / ".local/share/Trash"
                                            : fs::path();
    if (trash.empty())
        return false;
    fs::create_directories(trash / "files", ec);
    fs::create_directories(trash / "info", ec);
    if (ec)
        return false;
    std::string base = source.filename().string();
    std::string name = base;
    // Picks the first name that is free in both files and info. If a.txt is taken, the next tries
    // are a.txt.2, a.txt.3 and so on.
    for (int k = 2; fs::exists(trash / "files" / name, ec) || fs::exists(trash / "info" / (name + ".trashinfo"), ec); ++k)
        name = base + "." + std::to_string(k);
    // The .trashinfo file is written before the move, so it already exists when the file arrives
    // in files. A failed move removes it again.
    fs::path info = trash / "info" / (name + ".trashinfo");
    {
        std::ofstream out(info);
        if (!out)
            return false;
        char stamp[32];
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // DeletionDate is local time with no zone, in the form YYYY-MM-DDThh:mm:ss.
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
        out << "[Trash Info]\nPath=" << EncodePath(source.string()) << "\nDeletionDate=" << stamp << "\n";
        if (!out)
            return false;
    }
    // The trash must be on the file system of the file: rename never copies.
    fs::rename(source, trash / "files" / name, ec);
    if (ec) {
        fs::remove(info, ec);
        return false;
    }
    return true;
}

// Returns an empty string on success and an error message otherwise, so callers test for an empty
// result.
std::string TScriptBuiltins::MoveFile(const std::string &from, const std::string &to)
{
    if (from.empty() || to.empty())
        return "no file name";
    // Atomic: fails with EEXIST instead of replacing the target.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    int error = errno;
    std::error_code ec;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace rename: a hard link fails
        // the same way on an existing target; folders are checked first.
        if (fs::exists(fs::symlink_status(to, ec)))
            return std::strerror(EEXIST);
        if (!fs::is_directory(fs::symlink_status(from, ec))) {
            // For a non-folder, link followed by unlink performs the move. If the source cannot be
            // unlinked, the new link is removed so the file is not left under both names.
            if (link(from.c_str(), to.c_str()) == 0) {
                if (unlink(from.c_str()) == 0)
                    return {};
                error = errno;
                unlink(to.c_str());
                return std::strerror(error);
            }
            error = errno;
        } else if (std::rename(from.c_str(), to.c_str()) == 0) {
            return {};
        } else {
            error = errno;
        }
    }
    // EXDEV from renameat2, link or rename means the target is on another file system. Every other
    // error is returned as its strerror text.
    if (error != EXDEV)
        return std::strerror(error);
    // Another file system: copy, then delete the source.  The copy never
    // replaces anything, and a failed copy is removed with the source kept.
    if (fs::exists(fs::symlink_status(to, ec)))
        return std::strerror(EEXIST);
    const fs::file_status status = fs::symlink_status(from, ec);
    if (ec)
        return ec.message();
    // A folder is copied recursively with its links copied as links, a symbolic link is recreated
    // as a link, and anything else is copied as a single file.
    if (fs::is_directory(status))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    else if (fs::is_symlink(status))
        fs::copy_symlink(from, to, ec);
    else
        fs::copy_file(from, to, fs::copy_options::none, ec);
    if (ec) {
        std::error_code ignored;
        // Clears any partial copy. Its own error is ignored so that the copy error is the one
        // returned.
        fs::remove_all(to, ignored);
        return ec.message();
    }
    // The source is removed only after a full copy, so a failure here leaves both copies in place,
    // and the message says so.
    fs::remove_all(from, ec);
    if (ec)
        return "copied, but the source could not be removed: " + ec.message();
    return {};
}

bool TScriptBuiltins::Declare(TPascalEngine &engine)
{
    bool ok = true;
    // Each registration calls AddFunction before && ok, so every function is still added after a
    // failure, and Declare then returns false.
    auto add = [&](const char *declaration, THostFunction fn) {
        ok = engine.AddFunction(declaration, std::move(fn)) && ok;
    };
    add("function findfirst(dossier:widestring;masque:widestring):widestring;", [this](std::vector<TValue> &a) {
        m_folder = a[0].AsString();
        // A trailing slash is added so that m_folder + name forms a full path.
        if (m_folder.empty() || m_folder.back() != '/')
            m_folder += '/';
        // *.* becomes * so that names without a dot also match, since fnmatch would otherwise
        // require a literal dot.
        std::string mask = a[1].s == u"*.*" ? "*" : a[1].AsString();
        m_entries.clear();
        m_next = 0;
        std::vector<std::string> names;
        std::error_code ec;
        if (fs::is_directory(m_folder, ec)) {
            // When the folder exists, . and .. lead the list, and only the real entries after them
            // are sorted by byte value. An iteration error stops the listing but keeps the names
            // read so far.
            names = {".", ".."};
            for (fs::directory_iterator it(m_folder, ec), end; !ec && it != end; it.increment(ec))
                names.push_back(it->path().filename().string());
            std::sort(names.begin() + 2, names.end());
        }
        for (const std::string &n : names)
            if (fnmatch(mask.c_str(), n.c_str(), FNM_CASEFOLD) == 0)
                m_entries.push_back(n);
        // An empty string means no match. Otherwise the first match is returned as a full path,
        // and m_next moves past it.
        if (m_entries.empty())
            return TValue::String("");
        return TValue::String(m_folder + m_entries[m_next++]);
    });
    add("function findnext:widestring;", [this](std::vector<TValue> &) {
        // Returns an empty string once the listing is used up or after findclose.
        if (m_next >= m_entries.size())
            return TValue::String("");
        return TValue::String(m_folder + m_entries[m_next++]);
    });
    add("procedure findclose;", [this](std::vector<TValue> &) {
        m_entries.clear();
        m_next = 0;
        return TValue();
    });
    add("procedure showmessage(z:string);", [this](std::vector<TValue> &a) {
        if (showMessage)
            showMessage(a[0].AsString());
        return TValue();
    });
    add("procedure sleep(milli:Cardinal);", [](std::vector<TValue> &a) {
        // The argument is cut to 32 bits, the Cardinal range, before the sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(uint32_t(a[0].i)));
        return TValue();
    });
    add("procedure processmessages;", [this](std::vector<TValue> &) {
        if (processMessages)
            processMessages();
        return TValue();
    });
    add("procedure forcedirectories(dir:widestring);", [](std::vector<TValue> &a) {
        const std::string dir = a[0].AsString();
        if (dir.empty())
            throw TScriptError("Unable to create directory");
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (ec || !fs::is_directory(dir))
            throw TScriptError("Unable to create directory " + dir);
        return TValue();
    });
    add("function changefileext(fichier:widestring;ext:widestring):widestring;", [](std::vector<TValue> &a) {
        return TValue::String(ChangeFileExt(a[0].AsString(), a[1].AsString()));
    });
    add("function deletefiletorecyclebin(fichier:widestring):Boolean;", [this](std::vector<TValue> &a) {
        // The file's attributes are cleared first: on Linux, write permission
        // for the owner, so that the trash may later delete it.
        const std::string file = a[0].AsString();
        std::error_code ec;
        // Only a regular file gains owner write permission, checked without following links. A
        // failure to change the permission is ignored.
        if (!file.empty() && fs::is_regular_file(fs::symlink_status(file, ec)))
            fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
        if (file.empty())
            return TValue::Boolean(false);
        // The host's moveToTrash, when set, is used instead of the built-in trash move.
        return TValue::Boolean(moveToTrash ? moveToTrash(file) : MoveToTrash(file));
    });
    add("procedure renamefile(oldfile,newname:widestring);", [](std::vector<TValue> &a) {
        const std::string from = a[0].AsString(), to = a[1].AsString();
        const std::string error = MoveFile(from, to);
        if (!error.empty())
            throw TScriptError("Unable to rename '" + from + "' to '" + to + "': " + error);
        return TValue();
    });
    add("function extractfilename(fichier:widestring):widestring;",
        [](std::vector<TValue> &a) { return TValue::String(ExtractFileName(a[0].AsString())); });
    add("function extractfilepath(fichier:widestring):widestring;",
        [](std::vector<TValue> &a) { return TValue::String(ExtractFilePath(a[0].AsString())); });
    add("function extractfileext(fichier:widestring):widestring;",
        [](std::vector<TValue> &a) { return TValue::String(ExtractFileExt(a[0].AsString())); });

    for (const TDeclaration &d : kDeclarations) {
        if (d.isConstant)
            ok = engine.AddConstant(d.name, d.typeOrDeclaration, TValue::Integer(d.value)) && ok;
        else
            ok = engine.AddType(d.name, d.typeOrDeclaration) && ok;
    }
    // Runs after the table, which has already declared TRect.
    engine.AddGraphicsDeclarations();
    return ok;
}

int CompileAndRun(TPascalEngine &engine, std::ostream &out)
{
    bool compiled = engine.Compile();
    // Compiler messages are printed whether or not compilation succeeded, and before the status
    // line.
    for (const TCompilerMessage &m : engine.Messages())
        out << m.ToString() << '\n';
    out << (compiled ? "*** Compilation succeeded ***" : "### Compilation Failed") << std::endl;
    if (!compiled)
        return 1;
    // The return code is 1 for a failed compile, 2 for a run-time error and 0 for success.
    if (!engine.Execute()) {
        out << "### Error while executing: " << engine.LastError() << std::endl;
        return 2;
    }
    out << "*** Succesfully Executed ***" << std::endl;
    return 0;
}

} // namespace dd::pascal
