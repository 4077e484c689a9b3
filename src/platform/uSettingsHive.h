#pragma once
// The per-user settings hive: our stand-in for the current user's registry
// (HKEY_CURRENT_USER), used by the preferences and the decoder settings.
//
// Keys form a tree below an unnamed root (the hive itself).  A key path names
// a key relative to the root, its parts joined by "\\"; empty parts are
// skipped, so "\\Software\\LBV\\" and "Software\\LBV" name the same key.  Key
// and value names compare ignoring case and keep the case they were created
// with.  A value has a type code and raw bytes, kept exactly as written
// (REG_SZ text is UTF-16LE with its terminating zero), so the registry's read
// rules hold: a read asks for at most N bytes and does not check
// the type.  Value and subkey names enumerate in insertion order; rewriting a
// value keeps its place.
//
// Storage: one SQLite file, by default $XDG_CONFIG_HOME/DoDidove/settings.db3
// (~/.config when the variable is unset), in WAL mode with a busy timeout, so
// two processes may use it at once.  Every write is one committed transaction
// (a crash loses at most the write under way); RunBatch makes several writes
// one transaction.
//
// A hive file that cannot be used (not a database, another program's
// database, a folder that cannot be created) leaves the hive unusable: it
// behaves as empty and every write fails.  A read-only file (no write
// permission) is opened for reading: reads work, writes fail.  In both cases
// ErrorText() says why, in a sentence fit for standard error.  No operation
// throws.
//
// Threads: any thread may call; calls are serialized by the hive's own lock.
// Key handles share the hive's connection and stay safe to use (failing)
// after the key is deleted or the TSettingsHive object is gone.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace dd {

// The registry's value type codes that the program and .reg files use.
enum : std::uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
    REG_QWORD = 11,
};

struct THiveValue {
    QString Name;          // as stored
    std::uint32_t Type = REG_NONE;
    QByteArray Data;
};

class THiveCore; // the shared connection (uSettingsHive.cpp)

// An open key, the stand-in of a registry key handle.  Closing is destroying
// it.  Operations on a key that has been deleted meanwhile fail.
class THiveKey {
public:
    ~THiveKey();
    THiveKey(const THiveKey &) = delete;
    THiveKey &operator=(const THiveKey &) = delete;

    // The path as stored (its parts in their stored case), "" for the root.
    QString Path() const { return m_path; }

    // ---- raw values
    // Writes a value of any type (creates it at the end of the key's values,
    // or replaces type and bytes of an existing one in its place).
    bool WriteValue(const QString &name, std::uint32_t type, const QByteArray &data);
    // The registry's query-value: at most `capacity` bytes are copied into
    // `buffer`; `size` receives the stored size.  False when the value is
    // absent or larger than capacity (the registry's "more data" answer;
    // nothing copied then).  The type is reported, never checked.
    bool ReadValue(const QString &name, void *buffer, std::uint32_t capacity,
                   std::uint32_t *size = nullptr, std::uint32_t *type = nullptr) const;
    // The whole value, or nothing when absent.
    std::optional<THiveValue> Value(const QString &name) const;
    bool ValueExists(const QString &name) const { return Value(name).has_value(); }
    bool DeleteValue(const QString &name);

    // ---- typed helpers with the registry back-end's rules
    // REG_SZ of 2 * (length + 1) bytes: the characters and a terminating zero.
    bool WriteString(const QString &name, const QString &text);
    // Takes stored size / 2 characters less a final zero if there is one, so
    // a text stored without its terminating zero reads whole.  False when
    // absent; `text` is then unchanged.
    bool ReadString(const QString &name, QString &text) const;
    // REG_DWORD, 4 bytes little-endian.
    bool WriteInteger(const QString &name, std::int32_t value);
    // Reads at most 4 bytes over the variable (a shorter value replaces only
    // its low bytes, a longer one fails and leaves it).
    bool ReadInteger(const QString &name, std::int32_t &value) const;
    // REG_DWORD 0 or 1.
    bool WriteBool(const QString &name, bool value);
    // 0 reads as false, 1 as true; any other number reports success and
    // leaves `value` unchanged (so the caller's default stays).
    bool ReadBool(const QString &name, bool &value) const;
    // REG_BINARY, the 8 raw bytes of the IEEE double.
    bool WriteFloat(const QString &name, double value);
    // At most 8 bytes over the variable, as ReadInteger.
    bool ReadFloat(const QString &name, double &value) const;

    // ---- enumeration, insertion order
    QStringList ValueNames() const;
    QStringList SubKeyNames() const;

private:
    friend class TSettingsHive;
    THiveKey(std::shared_ptr<THiveCore> core, std::int64_t id, QString path);

    std::shared_ptr<THiveCore> m_core;
    std::int64_t m_id;
    QString m_path;
};

class TSettingsHive {
public:
    enum class TState { Usable, ReadOnly, Unusable };

    // $XDG_CONFIG_HOME/DoDidove/settings.db3, XDG_CONFIG_HOME defaulting to
    // ~/.config when unset, empty or not absolute.
    static QString DefaultPath();

    // Opens (creating when missing, with its folder) the hive file at `path`,
    // DefaultPath() when empty.  Never throws: see State() and ErrorText().
    explicit TSettingsHive(const QString &path = {});
    ~TSettingsHive();
    TSettingsHive(const TSettingsHive &) = delete;
    TSettingsHive &operator=(const TSettingsHive &) = delete;

    QString FilePath() const;
    TState State() const;
    bool IsUsable() const { return State() == TState::Usable; }
    // Why the hive cannot be used or written, one sentence naming the file;
    // empty when it is usable.
    QString ErrorText() const;
    // The message of the last failed operation (for logs and the tool).
    QString LastError() const;

    // ---- keys
    // Opens the key at `path` (the root for ""), creating the missing keys
    // along the path when `create` is true (all of them in one transaction).
    // Null when it neither exists nor could be created.
    std::unique_ptr<THiveKey> OpenKey(const QString &path, bool create = false);
    bool KeyExists(const QString &path);
    // Deletes the key and its subtree depth first: a key's subkeys from the
    // last to the first, each with its own subtree, before the key itself,
    // each key in its own transaction.  Stops at the first failure (keys
    // deleted until then stay deleted) and returns false; false as well when
    // the key does not exist or is the root.
    bool DeleteKeyTree(const QString &path);

    // Runs `body` as one transaction: the writes it makes through this hive
    // (and its keys) are committed together when it returns true, and all
    // rolled back when it returns false or when committing fails.  Other
    // processes wait for the hive meanwhile.  Not reentrant.
    bool RunBatch(const std::function<bool()> &body);

    // Splits a key path into its non-empty parts.
    static QStringList SplitPath(const QString &path);

    // For tests and tools: the core shared with the keys.
    std::shared_ptr<THiveCore> Core() const { return m_core; }

private:
    std::shared_ptr<THiveCore> m_core;
};

// The process's hive, the one the preferences and decoder settings use.
// Opened at the default path on first use unless one was installed; main()
// asks for it at start so that a problem is reported at once.
//
// Ownership is shared: whoever keeps the hive beyond one call (a preferences
// back-end) holds SharedSettingsHive(), so a later InstallSettingsHive leaves
// it working on the hive it opened.  SettingsHive() is for use within one
// call and must not be kept.
std::shared_ptr<TSettingsHive> SharedSettingsHive();
TSettingsHive &SettingsHive();
// Replaces the process's hive (tests; nullptr reopens the default at next
// use) and returns the previous one, null when none was open.  Holders of
// the previous hive and its key handles keep working on it.
std::shared_ptr<TSettingsHive> InstallSettingsHive(std::shared_ptr<TSettingsHive> hive);

} // namespace dd
