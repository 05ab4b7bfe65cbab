#pragma once
// A transcript control under a virtual clock at a fixed local time
// (09:00:00), and the lines it shows in one readable form each.
#include "../../realtime/RecordingListener.h"
#include "clock/Clock.h"
#include "realtime/StenoDataProcessor.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"

#include <QStringList>

struct ControlFixture {
    clk::VirtualClock clock;
    Steno steno;

    explicit ControlFixture(StenoView *owner = nullptr) : steno(owner)
    {
        clk::Clock::install(&clock);
        steno.setTimeSource([] { return QTime(9, 0, 0); });
    }
    ~ControlFixture() { clk::Clock::install(nullptr); }

    static LineObject line(const QString &text, int page, int lnum = 0, int xtime = 0, const QString &time = QStringLiteral("10:00:00"))
    {
        LineObject l;
        l.setRawdata(text);
        l.setPage(page);
        l.setLnum(lnum);
        l.setXtime(xtime);
        l.setTimestamp(time);
        return l;
    }
    // "page:line text" of every row, a marked one with a trailing "*".
    QStringList rows() const
    {
        QStringList out;
        const StenoLineModel *m = steno.rows();
        for (int i = 0; i < m->length(); ++i) {
            const MobileLineObject &r = m->at(i);
            out << QStringLiteral("%1:%2 %3%4").arg(r.page()).arg(r.lnum()).arg(r.rawdata(), r.marked() ? QStringLiteral("*") : QString());
        }
        return out;
    }
    QStringList texts() const
    {
        QStringList out;
        for (int i = 0; i < steno.rows()->length(); ++i) {
            out << steno.rows()->at(i).rawdata();
        }
        return out;
    }
};
