/*
 * Turns a decoded value into an index the store can use. check() first tests the outer shape, then
 * rebuilds data, meta and list in that order, since a listed id is kept only when the two rebuilt
 * records hold it. read() puts AMF3 decoding before the same check.
 */
#include "SavedFilesIndex.h"

#include "amf/Amf3Reader.h"

#include <QRegularExpression>

amf::Value SavedFilesIndex::empty()
{
    return amf::Value::record({{"list", amf::Value::list()},
                               {"data", amf::Value::record()},
                               {"meta", amf::Value::record()},
                               {"nextID", 1}});
}

bool SavedFilesIndex::isStoreFileName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,18}_[0-9]{1,6}\\.[A-Za-z0-9]{1,10}$"));
    return form.match(name).hasMatch();
}

bool SavedFilesIndex::isStorePath(const QString &path)
{
    // The rest after the slash must be a plain file name, so ExhibitFiles/../123_1.png fails.
    return path.startsWith(DIRECTORY + u'/') && isStoreFileName(path.mid(DIRECTORY.size() + 1));
}

bool SavedFilesIndex::isSavedId(const QString &id)
{
    // At most nine digits, so that the number and the one after it fit an int in check().
    static const QRegularExpression form(QStringLiteral("^Depo_[1-9][0-9]{0,8}$"));
    return form.match(id).hasMatch();
}

SavedFilesIndex::Checked SavedFilesIndex::check(const amf::Value &value)
{
    Checked out;
    out.index = empty();
    // usable stays false here, and SavedFiles::open() then sets the file aside.
    if (!value.isRecord() || !value.get(u"list").isList() || !value.get(u"data").isRecord() || !value.get(u"meta").isRecord()
        || !value.get(u"nextID").isNumber()) {
        out.problems << QStringLiteral("the index is not an object with list, data, meta and nextID");
        return out;
    }
    out.usable = true;
    const double next = value.get(u"nextID").toDouble();
    // An unfit nextID starts at 1, and either way it is raised below past the highest id in data:
    // a stored 3 with Depo_7 present becomes 8, so no new entry takes over an old id.
    int nextId = next >= 1 && next < 1.0e9 ? int(next) : 1;

    amf::Value data = amf::Value::record();
    amf::Value meta = amf::Value::record();
    // Every id up to nextID - 1 keeps its key; listed ids need a record and paths.
    for (const auto &m : value.get(u"data").members()) {
        if (!isSavedId(m.first)) {
            out.problems << QStringLiteral("dropped data of %1").arg(m.first.left(40));
            continue;
        }
        nextId = qMax(nextId, m.first.mid(5).toInt() + 1);
        if (!m.second.isList()) {
            data.set(m.first, amf::Value::null());
            continue;
        }
        amf::Value paths = amf::Value::list();
        for (const amf::Value &p : m.second.items()) {
            const QString path = p.isString() ? p.toString() : QString();
            if (!path.isEmpty() && !isStorePath(path)) {
                out.problems << QStringLiteral("blanked a path of %1 outside %2").arg(m.first, DIRECTORY);
                // The empty string keeps the page's place, because readFilePath() finds pages by
                // their position.
                paths.append(amf::Value(QString()));
            } else {
                paths.append(amf::Value(path));
            }
        }
        data.set(m.first, paths);
    }
    for (const auto &m : value.get(u"meta").members()) {
        if (isSavedId(m.first))
            meta.set(m.first, m.second.isRecord() ? m.second : amf::Value::null());
    }
    amf::Value list = amf::Value::list();
    QStringList seen;
    for (const amf::Value &id : value.get(u"list").items()) {
        const QString s = id.isString() ? id.toString() : QString();
        // A repeated id is kept once, at its first place, and one whose entry is deleted does not
        // come back.
        if (!isSavedId(s) || seen.contains(s) || !data.get(s).isList() || !meta.get(s).isRecord()) {
            out.problems << QStringLiteral("dropped the listed id %1").arg(s.left(40));
            continue;
        }
        seen << s;
        list.append(amf::Value(s));
    }
    out.index = amf::Value::record({{"list", list}, {"data", data}, {"meta", meta}, {"nextID", nextId}});
    return out;
}

SavedFilesIndex::Checked SavedFilesIndex::read(QByteArrayView bytes)
{
    auto value = amf::decodeAmf3(bytes);
    if (!value) {
        // Bytes that cannot be decoded also give an empty index with usable false.
        Checked out;
        out.index = empty();
        out.problems << QStringLiteral("the index cannot be decoded");
        return out;
    }
    return check(*value);
}
