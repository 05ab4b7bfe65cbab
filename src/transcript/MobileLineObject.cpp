/*
 * Cleans a row's raw text for display and puts the stamp of the current mode in front. The mode is
 * one static value behind modeRef, so a single setMode changes what timeStamp gives for all rows,
 * and the signal follows only a real change.
 */
#include "MobileLineObject.h"

#include "LineModeNotifier.h"

namespace {
QString &modeRef()
{
    static QString mode = MobileLineObject::MODE_TIME;
    return mode;
}
} // namespace

MobileLineObject::MobileLineObject(const amf::Value &record) : LineObject(record) {}

QString MobileLineObject::mode()
{
    return modeRef();
}

void MobileLineObject::setMode(const QString &mode)
{
    if (modeRef() == mode) {
        return;
    }
    // Stored before the signal, so a slot that calls mode() gets the new value.
    modeRef() = mode;
    emit LineModeNotifier::instance().modeChanged(mode);
}

bool MobileLineObject::setSearchResult(bool v)
{
    const bool changed = m_searchResult != v;
    m_searchResult = v;
    return changed;
}

QString MobileLineObject::timeStamp() const
{
    const QString m = mode();
    return m.isEmpty() ? QString() : getStamp(m);
}

QString MobileLineObject::stampAndText() const
{
    return timeStamp() + QStringLiteral("  ") + text();
}

QString MobileLineObject::text() const
{
    const QString raw = rawdata();
    QString out;
    out.reserve(raw.size());
    // Tabs and line feeds go without a blank in their place: "a", tab, "b" gives "ab".
    for (QChar c : raw) {
        if (c.unicode() > 31) {
            out.append(c);
        }
    }
    return rtrim(out);
}

QString MobileLineObject::rtrim(const QString &s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace()) {
        --end;
    }
    return s.left(end);
}
