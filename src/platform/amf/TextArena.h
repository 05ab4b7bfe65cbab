#pragma once
// Turns the short UTF-8 texts of one decode into QStrings that share a few
// large blocks instead of taking one allocation each: a 10,000-record answer
// has tens of thousands of them. Each text is a full QString (its own length,
// a terminating zero after it, the block's reference count held); writing to
// one copies it out as for any shared QString. A text kept after its
// neighbours are gone keeps its block alive, so a block is never larger than
// what the rest of the input can fill (its bytes bound its texts): a small
// message kept whole (a transcript line, for a deposition's length) holds a
// block of its own size, not kBlockChars.
//
// Texts that are long or not plain well-formed UTF-8 go to QString::fromUtf8,
// so every text reads exactly as QString::fromUtf8 would read it.
//
// The arena holds every block it made until it goes, so a decoder's string
// table (which lives no longer than the input it reads) may view the texts
// made here without holding them (holds()).
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace amf {

class TextArena {
public:
    static constexpr qsizetype kBlockChars = 4096;
    static constexpr qsizetype kMaxShared = 256;   // bytes of UTF-8
    static_assert(kBlockChars <= 0xffff && kMaxShared <= 0xffff, "a text's place is two 16-bit fields");

    TextArena() = default;
    ~TextArena();
    // A copy would write into the same free room as the original.
    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    // `bytesLeft`: the input's bytes from this text's to the end (this text
    // and every later one fit in that many characters, zeros included).
    QString fromUtf8(QByteArrayView utf8, qsizetype bytesLeft = kBlockChars);
    // `text` lies in the block the arena writes into now (it stays as long as
    // the arena).
    bool holds(const QString &text) const
    {
        const QChar *block = m_block.constData();
        return !m_block.isNull() && text.constData() >= block && text.constData() < block + m_block.size();
    }
    // Where a text the arena holds lies, in 8 bytes: the number of its
    // block, its start there and its length (see holds()).
    quint64 placeOf(const QString &text) const
    {
        Q_ASSERT(holds(text));
        return quint64(m_full.size()) << 32 | quint64(text.constData() - m_block.constData()) << 16 |
               quint64(text.size());
    }
    // The text at a place placeOf() gave, as a text of its own.
    QString textAt(quint64 place)
    {
        const quint32 number = quint32(place >> 32);
        const QString &block = number == quint32(m_full.size()) ? m_block : m_full[number];
        QString::DataPointer &dp = const_cast<QString &>(block).data_ptr();
        if (number == quint32(m_full.size()) && m_spareRefs > 0) {
            --m_spareRefs;
        } else {
            dp.d_ptr()->ref();
        }
        return QString(QString::DataPointer(dp.d_ptr(), dp.data() + quint16(place >> 16), qsizetype(quint16(place))));
    }

private:
    // Decodes into out; -1 when a byte sequence is one to leave to Qt.
    // `wide`: sixteen bytes may be read from the text's start and sixteen
    // characters written at out, whatever the text's length.
    static qsizetype decode(QByteArrayView utf8, char16_t *out, bool wide);

    // The references to m_block taken ahead for the texts still to come
    // from it (handing out a text then needs no atomic operation); given
    // back when the block is full or the arena goes.
    void returnSpareRefs();

    QString m_block;
    qsizetype m_used = 0;
    int m_spareRefs = 0;
    QList<QString> m_full; // the blocks before m_block, held for holds()
};

} // namespace amf
