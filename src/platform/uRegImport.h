#pragma once
// The in-process stand-ins of the system's registry tool on the settings hive
// (the decoder set-up runs "reg import file.reg" and "reg delete HKCU\Software\LBV /F"):
// import and export of the registry-export text format, and deletion of a
// key tree named as the tool names it.
//
// The format ("Windows Registry Editor Version 5.00" or "REGEDIT4" as first
// line; UTF-16 LE or BE with a byte-order mark, UTF-8 with or without one, or
// 8-bit Windows-1252 text):
//   [HKEY_CURRENT_USER\Software\LBV]      a key, created when missing (HKCU too)
//   [-HKEY_CURRENT_USER\Software\LBV]     deletes the key and its subtree
//   "name"="text"                         REG_SZ; \\ and \" are the escapes
//   @="text"                              the key's default (unnamed) value
//   "name"=dword:0000000a                 REG_DWORD
//   "name"=hex:01,02,\                    REG_BINARY; "\" at the end of a line
//     03,04                               continues the bytes on the next one
//   "name"=hex(7):41,00,00,00,00,00       any type by its number (hex)
//   "name"=-                              deletes the value
//   ; a comment                           as are empty lines
// Only the current user's hive is served: another root is an error.
// Values that follow a deleted key's section have no key and are skipped.
//
// Calls run on the caller's thread; the hive serializes them.

#include <QByteArray>
#include <QString>

namespace dd {

class TSettingsHive;

// "HKEY_CURRENT_USER\Software\LBV" or "HKCU\Software\LBV" (root name in any
// case) -> "Software\LBV" in `path`.  False, with a message, for another root.
bool ParseRegKeyName(const QString &name, QString &path, QString *error = nullptr);
// "HKEY_CURRENT_USER" followed by "\" + path when path is not empty.
QString RegKeyName(const QString &path);
// "REG_SZ", "REG_DWORD", ...; "0x%x" for an unknown code.
QString RegTypeName(quint32 type);

struct TRegImportResult {
    bool Ok = false;
    int Line = 0;        // the line (from 1) where the import stopped; 0 when it did not
    QString Error;       // why it stopped ("line 7: ..."), empty when Ok
    int Keys = 0;        // sections applied
    int Values = 0;      // values written or deleted
};

// Parses the whole text first, then applies it to the hive in one
// transaction: a malformed text or a failing write changes nothing.
TRegImportResult ImportRegText(TSettingsHive &hive, const QByteArray &bytes);
TRegImportResult ImportRegFile(TSettingsHive &hive, const QString &fileName);

// The key at `path` (relative to the hive's root) and its subtree, each key's
// values and then its subkeys in insertion order, in the format above as
// regedit writes it: UTF-16 LE with a byte-order mark, CRLF line ends, texts
// as "text" when they are well formed and hex(N): otherwise, so that an
// import of the export restores every value byte for byte.  Empty with
// `error` set when the key does not exist.
QByteArray ExportRegText(TSettingsHive &hive, const QString &path, QString *error = nullptr);
bool ExportRegFile(TSettingsHive &hive, const QString &path, const QString &fileName,
                   QString *error = nullptr);

// "reg delete KEY /F": deletes the key named as the tool names it
// ("HKCU\Software\LBV") with its subtree.  False with a message when the name
// is not of the current user's hive, the key does not exist or the deletion
// stopped on a failure.
bool RegDeleteKey(TSettingsHive &hive, const QString &keyName, QString *error = nullptr);

} // namespace dd
