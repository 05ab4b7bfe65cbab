#include "TranscriptFileName.h"

QString TranscriptFileName::clean(const QString &title)
{
    QString out;
    out.reserve(qMin<qsizetype>(title.size(), kMaxLength));
    for (QChar c : title) {
        // Letters and digits of any script, but no combining marks or
        // surrogates, so that cutting the length never splits a character.
        const bool keep = (c.isLetterOrNumber() && !c.isSurrogate()) || c == u' ' || c == u'-' || c == u'_'
            || c == u'.';
        if (!keep || ((c == u'.' || c == u' ') && out.isEmpty())) {
            continue;
        }
        out += c;
        if (out.size() == kMaxLength) {
            break;
        }
    }
    while (out.endsWith(u' ')) {
        out.chop(1);
    }
    return out.isEmpty() ? FALLBACK : out;
}
