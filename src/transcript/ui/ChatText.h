#pragma once
// The chat line list: a transcript list whose rows (MobileLineObject records,
// shown as their stamp and text) are drawn by ChatLineItem, wrapped, so each
// row is as high as its text needs. Its rows are never marked: a tap changes
// nothing, and the transcript lists' marking is left as it is.
#include "StenoText.h"

#include <QHash>
#include <QList>

class MobileLineObject;

class ChatText : public StenoText {
    Q_OBJECT
public:
    explicit ChatText(QWidget *parent = nullptr);

    // Appends a row and scrolls to the end.
    void lineAdd(const MobileLineObject &row);

    // Rows show their own time stamp whatever the transcript's stamp mode
    // (off: the mode's stamp, as transcript rows).
    void setOwnTimes(bool on);
    bool ownTimes() const;

protected:
    qint64 rowTop(int row) const override;
    int rowHeightAt(int row) const override;
    qint64 rowAtOffset(qint64 y) const override;
    void measureRows() override;

private:
    // Heights by row identity at the width and font they were measured for;
    // tops[i] is where row i starts, tops.last() the content height.
    QHash<quint64, int> m_heights;
    QList<qint64> m_tops{0};
    // The identities of the first and last rows measured: when both still
    // stand where they stood, rows were only appended and only the new ones
    // are measured (a chat flood costs a row's measure per line, not the log's).
    quint64 m_firstMeasured = 0, m_lastMeasured = 0;
    int m_measuredWidth = -1;
    QFont m_measuredFont;
};
