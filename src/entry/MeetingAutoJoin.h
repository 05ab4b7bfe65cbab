#pragma once
// The join splash: stands while a meeting is being joined, with no action bar
// and no controls. When the application's deposition skin folder s_skinPath
// is set it fetches the folder's "customSkin.css" (whose ".menuBar",
// ".menuBarLabel" and ".label" colours replace the skin record, which is then
// applied) and the six background pieces. Pieces are shown only when their
// first bytes are those of a PNG or JPEG picture; the rest stay hidden. Each
// colour is checked ("0x" or "#" and six hex digits, or a number) before it
// is stored; anything else is dropped. A sheet that arrives after the splash
// went changes nothing. The sheet and the pieces come through our own HTTP
// reader, capped and timed, from the folder as the host map points it; when
// the splash goes (the join went on or gave up) every fetch is dropped.
#include "ui/View.h"

#include "remoting/HttpGet.h"

#include <QPointer>

class QLabel;
#include "shell/services/MeetingBackground.h"

namespace entry {

class MeetingAutoJoin : public ui::View {
    Q_OBJECT
public:
    static constexpr qint64 kMaxSheetBytes = 256 * 1024;
    static constexpr int kSheetTimeoutMs = 15000;
    MeetingAutoJoin();
    ~MeetingAutoJoin() override;

    QLabel *lbl_Info;
    MeetingBackground *background() const { return m_background; }
    // Whether a skin colour text may reach a style.
    static bool isColour(const QString &text);

signals:
    void sheetApplied();

protected:
    void viewAdded() override;
    void viewRemoved() override;

private:
    void applySkinStyle(const QByteArray &text);

    QPointer<remoting::HttpGet> m_sheet;
    QPointer<MeetingBackground> m_background;
};

} // namespace entry
