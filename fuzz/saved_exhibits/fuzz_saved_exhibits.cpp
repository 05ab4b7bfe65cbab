// Feeds arbitrary bytes to the saved-exhibit index reader as the store reads
// "ExhibitFiles.dat": whatever it holds, the checked index is a whole index,
// every path it keeps lies directly inside "ExhibitFiles", every listed id
// has its paths and record, and checking the result again changes nothing.
#include "exhibits/SavedFilesIndex.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const SavedFilesIndex::Checked checked = SavedFilesIndex::read(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const amf::Value &index = checked.index;
    if (!index.get(u"list").isList() || !index.get(u"data").isRecord() || !index.get(u"meta").isRecord()
        || !index.get(u"nextID").isNumber() || index.get(u"nextID").toInt() < 1)
        __builtin_trap();
    for (const auto &m : index.get(u"data").members()) {
        for (const amf::Value &p : m.second.items()) {
            if (!p.toString().isEmpty() && !SavedFilesIndex::isStorePath(p.toString()))
                __builtin_trap();
            if (p.toString().contains(QStringLiteral("..")))
                __builtin_trap();
        }
    }
    for (const amf::Value &id : index.get(u"list").items()) {
        if (!index.get(u"data").get(id.toString()).isList() || !index.get(u"meta").get(id.toString()).isRecord())
            __builtin_trap();
    }
    const SavedFilesIndex::Checked again = SavedFilesIndex::check(index);
    if (!again.problems.isEmpty() || !(again.index == index))
        __builtin_trap();
    return 0;
}
