#pragma once
// The saved-exhibit index ("ExhibitFiles.dat"): one AMF3 object with `list`
// (saved ids, oldest first), `data` (id -> array of page paths, null once
// deleted), `meta` (id -> entry record, null once deleted) and `nextID`.
//
// A pure reader and checker: an index read from the device is taken apart
// member by member; ids not of the form "Depo_<n>" are dropped, and every
// page path must name a file directly inside "ExhibitFiles" under a name the
// store itself makes ("<id>_<page>.<ext>"), else it is blanked, so a damaged
// or hostile index can never make the store read, share or delete a file
// elsewhere. What was dropped is listed in problems.
#include "amf/AmfValue.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

class SavedFilesIndex {
public:
    static inline const QString DIRECTORY = QStringLiteral("ExhibitFiles");

    // An empty index: no ids, nextID 1.
    static amf::Value empty();

    struct Checked {
        amf::Value index;     // always a whole index (empty when nothing was usable)
        QStringList problems; // what was dropped or blanked
        bool usable = false;  // the value was an index at all
    };
    static Checked check(const amf::Value &value);
    // Decodes AMF3 bytes, then checks them.
    static Checked read(QByteArrayView bytes);

    // A page file name the store makes: "<digits>_<digits>.<1 to 10 letters or digits>".
    static bool isStoreFileName(const QString &name);
    // "ExhibitFiles/<store file name>".
    static bool isStorePath(const QString &path);
    static bool isSavedId(const QString &id);
};
