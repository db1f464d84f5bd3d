#include "measurement/Files.SyncFile.Tag.h"

#include "measurement/Rule.Classes.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace {

// Where a Prop chunk goes in a file that has none: after header, Sync, Info, User and Rule.
constexpr int PropPosition = 5;

} // namespace

TTagSyncFile::TTagSyncFile(TRichtlinie standard) : TTagFile(standard, nullptr)
{}

void TTagSyncFile::Synchronisierung(bool noProps)
{
    const QString fileName = WorkFileName();
    // Only what was read can be written back: a file too new or foreign for this program stays as
    // it is.
    if (!FRule || !IsLoaded(FLoadError))
        throw EMorvellant(QCoreApplication::translate("Files.SyncFile.Tag", "Die Datei \"%1\" konnte nicht "
                                                                            "gespeichert werden.")
                              .arg(QFileInfo(fileName).fileName()));
    GuardSave(fileName, [&] {
        TTagFileStore store;
        {
            TTagFileReader reader(fileName, nullptr);
            store.LoadFromTagFile(reader);
        }
        const int sync = store.Delete(tagSync);
        store.Insert(sync >= 0 ? sync : std::min(1, store.Count()), tagSync, SyncBytes(FFileInfo.SyncInfo));
        if (!noProps) {
            QByteArray prop(TProp::Size, '\0');
            FRule->Prop.Encode(reinterpret_cast<std::uint8_t *>(prop.data()),
                               StandardRuleClass(FRule->Richtlinie()));
            store.ReplaceNZ(std::min(PropPosition, store.Count()), tagProp, prop);
        }
        store.Delete(tagCS);
        store.Delete(tagEnd);
        TTagFileWriter writer(fileName, std::make_unique<TCheckSum>());
        store.SaveToTagFile(writer);
        WriteChecksum(writer);
        writer.Commit();
    });
}
