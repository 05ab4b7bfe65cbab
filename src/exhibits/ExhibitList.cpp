/*
 * Filters records into row indexes. New records rebuild the search texts and the rows, while a new
 * term or group just runs refilter over the stored texts. Records and texts must keep the same
 * length and order, because refilter reads both with one index.
 */
#include "ExhibitList.h"

#include "ExhibitRecord.h"

#include <QStringList>

// A My Files record "A.pdf" tagged Red and Blue gives "a.pdf,red,blue".
QString ExhibitList::searchText(Kind kind, const amf::Value &record)
{
    QString text = ExhibitRecord::fileName(record);
    if (kind == Kind::Shared) {
        text += u',' + ExhibitRecord::text(record, ExhibitRecord::Invite_Name) + u','
                + ExhibitRecord::text(record, ExhibitRecord::DCG_Name);
    } else if (kind == Kind::Mine) {
        QStringList tags;
        for (const amf::Value &tag : record.get(ExhibitRecord::taglist).items())
            tags << ExhibitRecord::text(tag, QStringLiteral("Tag_Name"));
        text += u',' + tags.join(u',');
    }
    return text.toLower();
}

// The term must already be lower-case, since the text is: "PDF" would match nothing.
bool ExhibitList::passes(Kind kind, const amf::Value &record, const QString &lowerTerm, quint32 chatGroup)
{
    if (kind == Kind::Shared && chatGroup != 0
        && ExhibitRecord::number(record, ExhibitRecord::DCG_ID, -1, -1) != double(chatGroup))
        return false;
    return lowerTerm.isEmpty() || searchText(kind, record).contains(lowerTerm);
}

void ExhibitList::setSource(const amf::Value &list)
{
    m_records.clear();
    m_texts.clear();
    for (const amf::Value &item : list.items()) {
        if (!item.isRecord())
            continue;
        m_records.append(item);
        m_texts.append(searchText(m_kind, item));
    }
    refilter();
}

void ExhibitList::setChatGroup(quint32 group)
{
    if (group == m_chatGroup)
        return;
    m_chatGroup = group;
    refilter();
}

void ExhibitList::setTerm(const QString &term)
{
    m_term = term.toLower();
    refilter();
}

void ExhibitList::refilter()
{
    m_rows.clear();
    for (int i = 0; i < m_records.size(); ++i) {
        // Comparing as double is exact, as a double holds every quint32. Keep this test in step
        // with passes.
        if (m_kind == Kind::Shared && m_chatGroup != 0
            && ExhibitRecord::number(m_records.at(i), ExhibitRecord::DCG_ID, -1, -1) != double(m_chatGroup))
            continue;
        if (m_term.isEmpty() || m_texts.at(i).contains(m_term))
            m_rows.append(i);
    }
}
