/*
 * Keeps a local picture of a cloud account by sending calls through AMFRemote and reading the JSON
 * texts that come back. Constructing an instance starts the chain: authorisation, then the full
 * listing, then a repeating poll for changes from the last cursor. The tree is held flat, as a
 * list per folder path, and is joined into nested items only when rootContent() is asked for.
 * Results are stored first and announced afterwards through the shared dispatcher, so listeners
 * can read the getters at once.
 */
#include "Dropbox.h"

#include "shell/webservice/AMFRemote.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <algorithm>

namespace exhibits {

namespace {
QString s_previewUrl;
QString s_downloadUrl;

const QString &service()
{
    static const QString s = QString::fromLatin1(Dropbox::kService);
    return s;
}

// The answer as a JSON object; none for anything else.
std::optional<QJsonObject> jsonObject(const amf::Value &answer)
{
    if (!answer.isString())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(answer.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// "/docs/a.txt" gives "/docs"; "/a.txt" and a path without a slash both give "/".
QString parentOf(const QString &path)
{
    const int at = path.lastIndexOf(u'/');
    return at <= 0 ? QStringLiteral("/") : path.left(at);
}

QString lastComponent(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The stored address of a "url" answer ("" when it has none).
QString urlOf(const amf::Value &answer)
{
    const auto object = jsonObject(answer);
    return object && object->value(u"url").isString() ? object->value(u"url").toString() : QString();
}

// Copies a JSON value into an amf one, recursively. Nesting deeper than 64 levels is cut to null,
// which bounds the recursion; JSON null ends up as null too.
amf::Value fromJson(const QJsonValue &v, int depth = 0)
{
    if (depth > 64)
        return amf::Value::null();
    switch (v.type()) {
    case QJsonValue::Bool:
        return v.toBool();
    case QJsonValue::Double:
        return v.toDouble();
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Array: {
        QList<amf::Value> items;
        for (const QJsonValue &item : v.toArray())
            items.append(fromJson(item, depth + 1));
        return amf::Value::list(items);
    }
    case QJsonValue::Object: {
        amf::Value r = amf::Value::record();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            r.set(it.key(), fromJson(it.value(), depth + 1));
        return r;
    }
    default:
        return amf::Value::null();
    }
}
} // namespace

Dropbox::Dispatcher &Dropbox::dispatcher()
{
    static Dispatcher d;
    return d;
}

QString Dropbox::requestedPreviewURL() { return s_previewUrl; }
QString Dropbox::requestedDownloadURL() { return s_downloadUrl; }

void Dropbox::resetClassState()
{
    s_previewUrl.clear();
    s_downloadUrl.clear();
}

void Dropbox::announce(const QString &type)
{
    dispatcher().dispatchEvent(DropboxEvent(type));
}

// The answer goes to a class-wide variable, so with two requests under way the one answered last
// is kept. The event is raised even when no address was found, and listeners must expect "".
void Dropbox::getFilePreviewURL(const QString &path, const QString &owner)
{
    // Cleared first: a failed answer never leaves an earlier address to open.
    s_previewUrl.clear();
    AMFRemote::call(QString(), service(), QStringLiteral("getFilePreview"), [](const AMFResultEvent &e) {
        s_previewUrl = urlOf(e.result);
        announce(DropboxEvent::PREVIEW_URL_READY);
    }, {path, owner});
}

void Dropbox::getFileDownloadURL(const QString &path, const QString &owner)
{
    s_downloadUrl.clear();
    AMFRemote::call(QString(), service(), QStringLiteral("getFileDownloadURL"), [](const AMFResultEvent &e) {
        s_downloadUrl = urlOf(e.result);
        announce(DropboxEvent::DOWNLOAD_URL_READY);
    }, {path, owner});
}

void Dropbox::sortListByDirAndFileName(QList<amf::Value> &list)
{
    if (list.isEmpty())
        return;
    // A folder "b" (1) comes before a file "A" (0), and among files "a.txt" before "B.txt".
    // Entries that compare equal keep their earlier order.
    std::stable_sort(list.begin(), list.end(), [](const amf::Value &a, const amf::Value &b) {
        const double da = a.get(u"is_dir").toDouble(), db = b.get(u"is_dir").toDouble();
        if (da != db)
            return da > db;
        return a.get(u"filename").toString().compare(b.get(u"filename").toString(), Qt::CaseInsensitive) < 0;
    });
}

// Gives the index of the first root item of this owner, or -1.
int Dropbox::getDropboxRootIndexID(const QList<amf::Value> &list, const QString &owner)
{
    for (int i = 0; i < list.size(); ++i) {
        const amf::Value &root = list[i].get(u"root");
        // The flag is accepted as a boolean, as the text "true" or as a non-zero number.
        const bool isRoot = root.isBool() ? root.toBool() : root.toString() == u"true" || root.toDouble() != 0;
        if (isRoot && list[i].get(u"owner").toString() == owner)
            return i;
    }
    return -1;
}

Dropbox::Dropbox(const QString &accountEmail, const QString &userName, const QString &folderType, QObject *parent)
    : QObject(parent), m_email(accountEmail), m_userName(userName), m_folderType(folderType)
{
    checkDboxAuth();
}

Dropbox::~Dropbox()
{
    m_authTimer.stop();
    m_changesTimer.stop();
}

void Dropbox::checkDboxAuth()
{
    AMFRemote::call(QString(), service(), QStringLiteral("initAuth"),
                    [alive = QPointer<Dropbox>(this)](const AMFResultEvent &e) {
                        if (alive)
                            alive->authAnswered(e.result);
                    },
                    {m_email, m_folderType});
}

// Only the text "access" counts as granted. Any other answer sets the retry timer, and the first
// one is kept as the address for the user; later ones do not replace it until disconnect() resets
// the flag.
void Dropbox::authAnswered(const amf::Value &answer)
{
    if (answer.isString() && answer.toString() == u"access") {
        m_hasAuth = true;
        announce(DropboxEvent::AUTH_STATUS_READY);
        m_authTimer.stop();
        fetchRoot();
        return;
    }
    m_hasAuth = false;
    announce(DropboxEvent::AUTH_STATUS_READY);
    if (!m_authUrlKnown) {
        m_authUrlKnown = true;
        m_authUrl = answer.toString();
        announce(DropboxEvent::AUTH_URL_READY);
    }
    m_authTimer = clk::Clock::instance().singleShot(kAuthRetryMs, [this] { checkDboxAuth(); }, this);
}

// The empty cursor asks for the listing from its beginning, where getDropboxChanges sends the last
// one received.
void Dropbox::fetchRoot()
{
    AMFRemote::call(QString(), service(), QStringLiteral("getDelta"),
                    [alive = QPointer<Dropbox>(this)](const AMFResultEvent &e) {
                        if (alive)
                            alive->rootAnswered(e.result);
                    },
                    {QString()});
}

amf::Value Dropbox::makeItem(const QString &path, bool isDir, double bytes) const
{
    amf::Value item = amf::Value::record({{"filename", lastComponent(path)},
                                          {"filesize", bytes},
                                          {"id", -1},
                                          {"is_dir", isDir ? 1 : 0},
                                          {"isGenerated", 0},
                                          {"owner", m_email},
                                          {"path", path},
                                          {"root", false}});
    // The empty list marks the item as a folder: assemble() looks for this key and fills in the
    // real children.
    if (isDir)
        item.set(QStringLiteral("children"), amf::Value::list());
    return item;
}

// Finds the list a path belongs in: "/docs/a.txt" goes to the list of "/docs" if that folder is
// known, otherwise to the top level. The reference may point into m_folders, so it must not be
// held across an insert there.
QList<amf::Value> &Dropbox::listFor(const QString &path)
{
    const QString parent = parentOf(path);
    auto it = m_folders.find(parent);
    return it != m_folders.end() ? *it : m_top;
}

// Builds the tree anew. Each folder gets its list as its entry is read, so a folder has to come
// before its contents; a child met earlier would land at the top level. An answer without entries
// leaves the old tree, and polling does not start.
void Dropbox::rootAnswered(const amf::Value &answer)
{
    const auto object = jsonObject(answer);
    if (!object || !object->value(u"entries").isArray())
        return;
    m_top.clear();
    m_folders.clear();
    m_hasRoot = true;
    for (const QJsonValue &entry : object->value(u"entries").toArray()) {
        const QJsonArray pair = entry.toArray();
        if (pair.size() < 2 || !pair[0].isString() || !pair[1].isObject())
            continue; // null metadata: gone
        const QString path = pair[0].toString();
        const QJsonObject meta = pair[1].toObject();
        const bool isDir = meta.value(u"is_dir").toBool();
        const amf::Value item = makeItem(path, isDir, meta.value(u"bytes").toDouble());
        listFor(path).append(item);
        if (isDir)
            m_folders.insert(path, {});
    }
    // Sorted once after all entries are in, rather than at each append.
    for (auto &children : m_folders)
        sortListByDirAndFileName(children);
    sortListByDirAndFileName(m_top);
    if (object->value(u"cursor").isString())
        m_cursor = object->value(u"cursor").toString();
    m_changesTimer = clk::Clock::instance().repeating(kChangesMs, [this] { getDropboxChanges(); }, this);
    announce(DropboxEvent::CONTENT_READY);
}

void Dropbox::getDropboxChanges()
{
    AMFRemote::call(QString(), service(), QStringLiteral("getDelta"),
                    [alive = QPointer<Dropbox>(this)](const AMFResultEvent &e) {
                        if (alive)
                            alive->changesAnswered(e.result);
                    },
                    {m_cursor});
}

// Applies a change list to the existing tree. Each entry is a path with its metadata; a path
// without a metadata object means the item was removed.
void Dropbox::changesAnswered(const amf::Value &answer)
{
    const auto object = jsonObject(answer);
    if (!object || !object->value(u"entries").isArray())
        return;
    // Moved on before the entries are applied, so the next poll continues after this answer.
    if (object->value(u"cursor").isString())
        m_cursor = object->value(u"cursor").toString();
    const QJsonArray entries = object->value(u"entries").toArray();
    for (const QJsonValue &entry : entries) {
        const QJsonArray pair = entry.toArray();
        if (pair.isEmpty() || !pair[0].isString())
            continue;
        const QString path = pair[0].toString();
        const QString name = lastComponent(path);
        const bool gone = pair.size() < 2 || !pair[1].isObject();
        amf::Value item;
        if (!gone) {
            const QJsonObject meta = pair[1].toObject();
            const bool isDir = meta.value(u"is_dir").toBool();
            item = makeItem(path, isDir, meta.value(u"bytes").toDouble());
            if (isDir)
                m_folders.insert(path, {});
        }
        // Taken after the insert above, which may move the hash's contents and leave an earlier
        // reference dangling.
        QList<amf::Value> &target = listFor(path);
        auto found = std::find_if(target.begin(), target.end(),
                                  [&](const amf::Value &v) { return v.get(u"filename").toString() == name; });
        // A known name is replaced in place or erased, and a new one is appended and sorted in.
        // Removing a name that is not in the list does nothing.
        if (found != target.end()) {
            if (gone)
                target.erase(found);
            else
                *found = item;
        } else if (!gone) {
            target.append(item);
            sortListByDirAndFileName(target);
        }
    }
    if (!entries.isEmpty())
        announce(DropboxEvent::CONTENT_CHANGES_READY);
}

// Asks for one folder's listing, kept apart from the tree in m_folderContent. An answer that is
// not JSON leaves the earlier listing and raises no event.
void Dropbox::getDropboxFolder(const QString &path)
{
    AMFRemote::call(QString(), service(), QStringLiteral("getContents"),
                    [alive = QPointer<Dropbox>(this)](const AMFResultEvent &e) {
                        if (!alive || !e.result.isString())
                            return;
                        QJsonParseError error{};
                        const QJsonDocument doc = QJsonDocument::fromJson(e.result.toString().toUtf8(), &error);
                        if (error.error != QJsonParseError::NoError)
                            return;
                        alive->m_folderContent = fromJson(doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array()));
                        announce(DropboxEvent::FOLDER_REQUEST_READY);
                    },
                    {path});
}

// Hides QObject::disconnect for calls made on a Dropbox. The timers stop in any case, while the
// stored state is cleared only if access had been granted.
void Dropbox::disconnect()
{
    m_authTimer.stop();
    m_changesTimer.stop();
    if (!m_hasAuth)
        return;
    m_top.clear();
    m_folders.clear();
    m_hasRoot = false;
    m_authUrl.clear();
    // Lets the next refusal store and announce a fresh address.
    m_authUrlKnown = false;
    m_cursor.clear();
    m_hasAuth = false;
}

// Returns a copy of the item with its children looked up by path and joined in, level by level.
// Files have no "children" key and come back as they are; beyond depth 256 a folder keeps its
// empty list.
amf::Value Dropbox::assemble(const amf::Value &item, int depth) const
{
    if (!item.contains(u"children") || depth > 256)
        return item;
    amf::Value out = item;
    QList<amf::Value> children;
    for (const amf::Value &child : m_folders.value(item.get(u"path").toString()))
        children.append(assemble(child, depth + 1));
    out.set(QStringLiteral("children"), amf::Value::list(children));
    return out;
}

// Built anew on each call, so a caller's copy does not follow later changes. Before the first
// listing it is an empty record. The "root" flag and the owner are what getDropboxRootIndexID()
// searches for.
amf::Value Dropbox::rootContent() const
{
    if (!m_hasRoot)
        return amf::Value::record();
    QList<amf::Value> top;
    for (const amf::Value &item : m_top)
        top.append(assemble(item, 1));
    return amf::Value::record({{"filename", m_userName + QStringLiteral("'s Dropbox")},
                               {"filesize", 0},
                               {"id", -1},
                               {"is_dir", 1},
                               {"isGenerated", 0},
                               {"owner", m_email},
                               {"path", QStringLiteral("/")},
                               {"root", true},
                               {"children", amf::Value::list(top)}});
}

} // namespace exhibits
