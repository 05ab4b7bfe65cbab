/*
 * Sizes a shared desktop's picture to fill the scroll viewport and lets pinches resize it.
 * Activation asks the endpoint for the video and passes the share's dimensions through coverSize()
 * to applySize(), the one place that records the size and sets the widgets' geometry. A pinch
 * takes the recorded size through pinched() and back into applySize(), so zooming does nothing
 * until a picture has been shown.
 */
#include "VTL.h"

#include "media/Video.h"
#include "session/FMSEndpoint.h"
#include "ui/GestureFilter.h"
#include "video/VideoSurface.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

namespace kv3::views {

VTL::VTL() : MeetingView(QString::fromLatin1(CLASS_NAME))
{
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    scr_Main = new QScrollArea(content);
    scr_Main->setObjectName(QStringLiteral("scr_Main"));
    scr_Main->setFrameShape(QFrame::NoFrame);
    scr_Main->setWidgetResizable(false);
    col->addWidget(scr_Main);
    Main_grp = new QWidget;
    Main_grp->setObjectName(QStringLiteral("Main_grp"));
    scr_Main->setWidget(Main_grp);
    ui_Main = new QWidget(Main_grp);
    ui_Main->setObjectName(QStringLiteral("ui_Main"));
    v_Main = new VideoSurface(ui_Main);
    v_Main->setObjectName(QStringLiteral("v_Main"));
    DimensionsRect = new QFrame(Main_grp);
    DimensionsRect->setObjectName(QStringLiteral("DimensionsRect"));
    DimensionsRect->setStyleSheet(QStringLiteral("QFrame#DimensionsRect { border: 1px solid black; background: transparent; }"));
    // The outline lies over the picture and would otherwise take its mouse input.
    DimensionsRect->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui_Main->hide();
    DimensionsRect->hide();
}

QSizeF VTL::coverSize(QSizeF area, QSizeF desktop)
{
    if (!(desktop.width() > 0) || !(desktop.height() > 0) || !(area.width() > 0) || !(area.height() > 0))
        return {};
    // A 1600 x 900 desktop in a 400 x 600 area gives ratios 0.25 and 0.667; the larger makes it
    // about 1067 x 600.
    const double s = std::max(area.height() / desktop.height(), area.width() / desktop.width());
    return {s * desktop.width(), s * desktop.height()};
}

std::optional<QSizeF> VTL::pinched(QSizeF picture, double fx, double fy)
{
    const double w = picture.width() * fx;
    // Both limits are themselves excluded: 600 wide at a factor of 0.5 gives 300 and is ignored.
    // The negated test on fy also catches NaN.
    if (!std::isfinite(w) || w >= kMaxWidth || w <= kMinWidth || !(fy > 0))
        return std::nullopt;
    return QSizeF(w, picture.height() * fy);
}

void VTL::onMeetingViewActivate()
{
    MeetingView::onMeetingViewActivate();
    FMSEndpoint *ep = endpoint();
    if (!ep || !ep->vtl())
        return;
    ep->receiveVTLVideo();
    showPicture(ep->vtlWidth(), ep->vtlHeight());
}

void VTL::showPicture(double w, double h)
{
    const QSize area = scr_Main->viewport()->size();
    const QSizeF size = coverSize(QSizeF(area), QSizeF(w, h));
    if (size.isEmpty())
        return; // no desktop size yet: nothing to show
    if (FMSEndpoint *ep = endpoint())
        v_Main->setVideo(ep->getVTLVideo());
    ui_Main->show();
    DimensionsRect->show();
    DimensionsRect->raise();
    // Showing the picture again must not add a second filter, or one pinch would zoom twice.
    if (!m_listening) {
        m_listening = true;
        auto *gestures = new ui::GestureFilter(scr_Main->viewport());
        connect(gestures, &ui::GestureFilter::pinched, this, [this](double factor, QPointF) { zoom(factor, factor); });
    }
    applySize(size);
}

void VTL::applySize(QSizeF size)
{
    // The exact size is kept and only the widgets are rounded up, so rounding does not build up
    // over many pinches.
    m_picture = size;
    const QSize whole(int(std::ceil(size.width())), int(std::ceil(size.height())));
    Main_grp->resize(whole);
    ui_Main->setGeometry(QRect(QPoint(0, 0), whole));
    v_Main->setGeometry(QRect(QPoint(0, 0), whole));
    DimensionsRect->setGeometry(QRect(QPoint(0, 0), whole));
}

void VTL::zoom(double fx, double fy)
{
    if (m_picture.isEmpty())
        return;
    if (auto next = pinched(m_picture, fx, fy))
        applySize(*next);
}

} // namespace kv3::views
