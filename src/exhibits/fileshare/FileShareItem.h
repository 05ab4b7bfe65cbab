#pragma once
// The rules of the standard meeting's shared-file items (records of the
// "fileshareData" list and of the cloud-storage bridge's tree): which items
// open as folders, the tree label with its size, the file-share download
// address with its key, and the local name a download is saved under.
#include "amf/AmfValue.h"

#include <QString>
#include <QUrl>

namespace exhibits {

class FileShareItem {
public:
    // An item with a "children" field opens and closes like a folder.
    static bool opensAsFolder(const amf::Value &item) { return item.contains(u"children"); }
    // "is_dir" read as a number (1 or "1"); anything else is a file.
    static bool isDirectory(const amf::Value &item);
    // A cloud-storage item: "id" -1.
    static bool isCloudItem(const amf::Value &item);
    // The file-share number: "id" converted to a number (text ids too); -1 when it is none.
    static qint64 fileId(const amf::Value &item);

    // Three significant digits: kilobytes below 1048576 bytes, megabytes from
    // there; exponent form once the value reaches 1000.
    static QString sizeText(double bytes);
    // The name, and for a file " [size]"; plain text.
    static QString label(const amf::Value &item);

    // "https://<host>/fileshare/download.php?fid=<id>&key=<md5(accountId:id)>"
    // (the host's own script; the key is the lowercase hexadecimal MD5).
    static QUrl downloadAddress(const QString &host, const QString &accountId, qint64 id);
    static QString downloadKey(const QString &accountId, qint64 id);

    // The name a download is saved under: the base name of the participant's
    // "filename", separators, control characters and leading dots removed;
    // "download" when nothing is left.
    static QString localName(const QString &filename);
    // A path in `folder` for `name` that names no existing file ("a (2).pdf").
    static QString freePath(const QString &folder, const QString &name);
};

} // namespace exhibits
