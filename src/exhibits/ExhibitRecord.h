#pragma once
// The record of one exhibit file as the web service and the media server
// hand it over: a keyed amf::Value. These are its readers, with the defaults
// the exhibit screens and the saved-exhibit store share, and the names of the
// page files the store keeps.
//
// Numbers may arrive as texts and are read as numbers. An id or extension
// that is used in a local file name must pass a strict form first (a decimal
// id, an extension of letters and digits), so that a value from the server
// never names a path.
#include "amf/AmfValue.h"

#include <QString>

class ExhibitRecord {
public:
    static inline const QString XF_ID = QStringLiteral("XF_ID");
    static inline const QString XFUser_Filename = QStringLiteral("XFUser_Filename");
    static inline const QString XF_Filesize = QStringLiteral("XF_Filesize");
    static inline const QString XF_Pages = QStringLiteral("XF_Pages");
    static inline const QString XF_SplitAssets = QStringLiteral("XF_SplitAssets");
    static inline const QString XF_Filehash = QStringLiteral("XF_Filehash");
    static inline const QString XF_SplitWidth = QStringLiteral("XF_SplitWidth");
    static inline const QString XF_SplitHeight = QStringLiteral("XF_SplitHeight");
    static inline const QString Invite_Name = QStringLiteral("Invite_Name");
    static inline const QString DCG_Name = QStringLiteral("DCG_Name");
    static inline const QString DCG_ID = QStringLiteral("DCG_ID");
    static inline const QString taglist = QStringLiteral("taglist");

    // The size counted for a record that declares none.
    static constexpr qint64 kAssumedFileSize = 1000000;

    // A member read as a number: numbers as they are, texts parsed (after
    // trimming); `fallback` when absent, `notNumber` when it is no number.
    static double number(const amf::Value &record, const QString &key, double fallback, double notNumber = 0);
    // A member as text: numbers without exponent or fraction when whole.
    static QString text(const amf::Value &record, const QString &key);

    static QString fileId(const amf::Value &record) { return text(record, XF_ID); }
    // The id is 1 to 18 decimal digits, nothing else.
    static bool isValidFileId(const QString &id);
    static QString fileName(const amf::Value &record) { return text(record, XFUser_Filename); }
    // XF_Filesize in bytes: kAssumedFileSize when absent, 0 when not a
    // number or negative.
    static qint64 declaredSize(const amf::Value &record);

    // XF_Pages; when absent, the items of XF_SplitAssets split on ", " are
    // counted and written into the record (never recomputed). 0: still splitting.
    static int pages(amf::Value &record);
    // The same without writing.
    static int pageCount(const amf::Value &record);

    // The text after the last "." (the whole name when there is none).
    static QString extension(const QString &fileName);
    // 1 to 10 letters or digits.
    static bool isSafeExtension(const QString &extension);
    static bool isPdf(const QString &fileName) { return extension(fileName).toLower() == u"pdf"; }
    static bool isJpg(const QString &fileName) { return extension(fileName).toLower() == u"jpg"; }
    // The name before the first ".".
    static QString defaultTitle(const QString &fileName) { return fileName.section(u'.', 0, 0); }

    // The store's file name of page `page` (0: a PDF exhibit's PDF): id, "_",
    // page, then ".png" for a PDF's pages, ".pdf" for its PDF, else the
    // file name's extension as written. Empty when the id or the extension
    // does not pass its form, or page 0 is asked of an exhibit that is no PDF.
    static QString pageFileName(const amf::Value &record, int page);
};
