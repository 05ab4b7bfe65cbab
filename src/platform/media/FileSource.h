#pragma once
// Frames of a local video file, read with libavformat and decoded with
// libavcodec at the file's own rate, scaled to the asked size. The file's
// end stops the source (finished()).
#include "FrameSource.h"
#include "clock/Clock.h"

#include <memory>

namespace media {

class FileSource : public FrameSource {
    Q_OBJECT
public:
    explicit FileSource(const QString &path, QObject *parent = nullptr);
    ~FileSource() override;

    void setMode(const CaptureMode &mode) override { m_mode = mode; }
    CaptureMode mode() const override { return m_mode; }
    // Opens the file and starts; a file that cannot be read gives error().
    void start() override;
    void stop() override;
    bool isRunning() const override { return m_timer.isActive(); }
    // The file's own frame rate once opened (0 before).
    double fileRate() const { return m_fileRate; }

signals:
    void finished();

private:
    struct Decoder;
    bool open();
    void tick();
    bool nextFrame(); // one frame out; false at the end or on an error
    QString m_path;
    CaptureMode m_mode{320, 240, 15};
    std::unique_ptr<Decoder> m_decoder;
    clk::Timer m_timer;
    double m_fileRate = 0;
    qint64 m_frames = 0;
    qint64 m_startMs = 0;
};

} // namespace media
