// A registry-export text imported into the settings hive.  When the import
// succeeds, what it wrote is exported, the hive emptied and the export
// imported again: that must succeed and export the same bytes, since the
// export promises to restore every value byte for byte.

#include "fuzz_support.h"
#include "uRegImport.h"
#include "uSettingsHive.h"

#include <cstdlib>

using namespace dd;

namespace {

void Empty(TSettingsHive &hive)
{
    const std::unique_ptr<THiveKey> root = hive.OpenKey(QString());
    if (!root)
        std::abort();
    for (const QString &key : root->SubKeyNames())
        hive.DeleteKeyTree(key);
    for (const QString &value : root->ValueNames())
        root->DeleteValue(value);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::EnsureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TSettingsHive hive(fuzz::TempDir() + QStringLiteral("/settings.db3"));
    if (!hive.IsUsable())
        std::abort();
    Empty(hive);
    const TRegImportResult imported = ImportRegText(hive, fuzz::Bytes(data, size));
    if (!imported.Ok)
        return 0;
    QString error;
    const QByteArray exported = ExportRegText(hive, QString(), &error);
    if (exported.isEmpty())
        std::abort();
    Empty(hive);
    if (!ImportRegText(hive, exported).Ok)
        std::abort();
    if (ExportRegText(hive, QString()) != exported)
        std::abort();
    return 0;
}
