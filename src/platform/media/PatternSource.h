#pragma once
// A moving test pattern with the frame number burnt in: colour bars that
// slide one step a frame and, along the top, the frame number as 16 black or
// white blocks (most significant first) that survive lossy coding, so a
// receiver can read which frame it shows (readCounter).
#include "FrameSource.h"
#include "clock/Clock.h"

namespace media {

class PatternSource : public FrameSource {
    Q_OBJECT
public:
    explicit PatternSource(QObject *parent = nullptr);

    void setMode(const CaptureMode &mode) override;
    CaptureMode mode() const override { return m_mode; }
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_timer.isActive(); }
    quint32 framesMade() const { return m_count; }

    // The picture of frame `n` at `size`.
    static QImage render(quint32 n, QSize size);
    // The frame number of a picture made by render (after coding too); -1
    // when the blocks cannot be read.
    static int readCounter(const QImage &image);

private:
    void tick();
    CaptureMode m_mode{320, 240, 15};
    clk::Timer m_timer;
    qint64 m_startMs = 0;
    quint32 m_count = 0;
};

} // namespace media
