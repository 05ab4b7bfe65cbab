#pragma once
// The standard meeting's desktop-share viewer: at activation, while a share
// runs, it has the endpoint receive the share's video ("VTLStream") and
// shows it scaled to cover the picture area (one side fits, the other
// reaches beyond, to be scrolled), framed by a black outline one unit wide.
// A pinch scales the picture about its top-left corner, each axis by its own
// factor, while its width stays between 300 and 16000 (a step past either
// limit is ignored). A share announced without a positive width or height
// shows nothing. The endpoint owns the stream and its video object.
#include "session/meeting/MeetingView.h"

#include <QPointer>
#include <QSizeF>
#include <optional>

class QFrame;
class QScrollArea;
class VideoSurface;

namespace kv3::views {

class VTL : public MeetingView {
    Q_OBJECT
public:
    static constexpr const char *CLASS_NAME = "kv3.views.VTL";
    static constexpr double kMinWidth = 300;
    static constexpr double kMaxWidth = 16000;

    VTL();

    // The picture's size for a desktop of `desktop` in an area of `area`:
    // scaled by the larger of the two ratios; empty when a side is not positive.
    static QSizeF coverSize(QSizeF area, QSizeF desktop);
    // The size after one pinch step, or none when the step is ignored.
    static std::optional<QSizeF> pinched(QSizeF picture, double fx, double fy);

    // One pinch step (what a gesture on the picture area does).
    void zoom(double fx, double fy);

    QScrollArea *scr_Main;
    QWidget *Main_grp;
    QWidget *ui_Main;
    VideoSurface *v_Main;
    QFrame *DimensionsRect;

    QSizeF pictureSize() const { return m_picture; }

protected:
    void onMeetingViewActivate() override;

private:
    void showPicture(double w, double h);
    void applySize(QSizeF size);

    QSizeF m_picture;
    bool m_listening = false;
};

} // namespace kv3::views
