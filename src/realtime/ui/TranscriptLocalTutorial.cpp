// TranscriptLocal: the swipe-through tutorial shown at the first connection
// of each visit.
#include "TranscriptLocal.h"

#include "device/ScreenOrientation.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "clock/Clock.h"
#include "ui/ViewNavigator.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// Also the number of images asked for: page index 0 to 7 shows image 1 to 8.
constexpr int kPages = 8;
constexpr int kStatusBarHeight = 60;
} // namespace

// Makes the pages as empty labels; layoutTutorial gives them size and image once the screen's
// dimensions are known.
void TranscriptLocal::buildTutorial()
{
    g_Tutorial = new QWidget(this);
    g_Tutorial->setObjectName(QStringLiteral("g_Tutorial"));
    g_Tutorial->setVisible(false);
    auto *col = new QVBoxLayout(g_Tutorial);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    li_Tutorial = new QScrollArea(g_Tutorial);
    li_Tutorial->setObjectName(QStringLiteral("li_Tutorial"));
    li_Tutorial->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip keeps its own width, so it can be wider than the viewport and scroll. In return,
    // layoutTutorial must adjust its size by hand.
    li_Tutorial->setWidgetResizable(false);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    for (int i = 0; i < kPages; ++i) {
        auto *page = new QLabel(strip);
        page->setAlignment(Qt::AlignCenter);
        page->setStyleSheet(QStringLiteral("background: #000000;"));
        row->addWidget(page);
        m_pages << page;
    }
    li_Tutorial->setWidget(strip);
    col->addWidget(li_Tutorial, 1);

    auto *status = new QWidget(g_Tutorial);
    status->setFixedHeight(kStatusBarHeight);
    status->setStyleSheet(QStringLiteral("background: #1F2A36; color: #FFFFFF;"));
    auto *bar = new QHBoxLayout(status);
    statusBar_swipe = new QLabel(tr("Swipe to see more"), status);
    statusBar_skip = new QPushButton(tr("Skip"), status);
    statusBar_skip->setObjectName(QStringLiteral("statusBar_skip"));
    statusBar_done = new QPushButton(tr("Done"), status);
    statusBar_done->setObjectName(QStringLiteral("statusBar_done"));
    statusBar_done->setVisible(false);
    bar->addWidget(statusBar_swipe);
    bar->addStretch(1);
    bar->addWidget(statusBar_skip);
    bar->addWidget(statusBar_done);
    col->addWidget(status);

    connect(statusBar_skip, &QPushButton::clicked, this, &TranscriptLocal::skipTutorial);
    connect(statusBar_done, &QPushButton::clicked, this, &TranscriptLocal::doneTutorial);
    connect(li_Tutorial->horizontalScrollBar(), &QScrollBar::sliderReleased, this, &TranscriptLocal::tutorialScrolled);
    // sliderReleased covers only dragging the bar; valueChanged also reports scrolling by other
    // means.
    connect(li_Tutorial->horizontalScrollBar(), &QScrollBar::valueChanged, this, &TranscriptLocal::tutorialScrolled);
}

void TranscriptLocal::showTutorial()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    if (app && isVisible()) {
        // The old handler is removed first, since each showing connects a new lambda and they
        // would otherwise pile up.
        disconnect(app->orientation(), &dev::ScreenOrientation::orientationChanged, this, nullptr);
        connect(app->orientation(), &dev::ScreenOrientation::orientationChanged, this,
                [this] { clk::Clock::instance().defer([this] { layoutTutorial(); }, this); });
        app->orientation()->setAspectRatio(QStringLiteral("landscape"));
    }
    // Deferred, so the sizes are read after the tutorial has been shown and m_main hidden below.
    clk::Clock::instance().defer([this] { layoutTutorial(); }, this);
    g_Tutorial->setVisible(true);
    m_main->setVisible(false);
}

void TranscriptLocal::layoutTutorial()
{
    auto *app = meetingApp_Tellarion_Android::instance();
    const int navW = navigator() ? navigator()->width() : width();
    const int navH = navigator() ? navigator()->height() : height();
    // The page is the tutorial size cut down to the room there is. With the fallback sizes and a
    // navigator of 1280 by 800, w is 1280 and h is 800 - 60 = 740.
    const int w = qMin(app ? app->n_TutorialWidth() : 2434, navW);
    const int h = qMin(app ? app->n_TutorialHeight() : 1266, navH - kStatusBarHeight);
    for (int i = 0; i < m_pages.size(); ++i) {
        QLabel *page = m_pages.at(i);
        // Keeps the size at 1 or more: a navigator 40 high would give h = -20.
        page->setFixedSize(qMax(1, w), qMax(1, h));
        const QImage img = app ? app->img_Tutorial(i + 1) : QImage();
        // A page without an image stays a plain black label and keeps its place in the strip.
        if (!img.isNull()) {
            page->setPixmap(QPixmap::fromImage(img.scaled(page->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        }
    }
    li_Tutorial->widget()->adjustSize();
}

void TranscriptLocal::tutorialScrolled()
{
    const int visible = li_Tutorial->viewport()->width();
    // The 6 is the row spacing from buildTutorial and must match it. With viewport and pages 1000
    // wide, the threshold is 1006 * 7 - 1000 = 6042. The last page starts at 7042, so Done
    // replaces Skip one viewport width before that page is fully in view.
    const int threshold = (visible + 6) * (kPages - 1) - visible;
    const bool atEnd = li_Tutorial->horizontalScrollBar()->value() >= threshold;
    statusBar_done->setVisible(atEnd);
    statusBar_skip->setVisible(!atEnd);
    statusBar_swipe->setVisible(!atEnd);
}

void TranscriptLocal::skipTutorial()
{
    m_tutorialViewed = true;
    auto *app = meetingApp_Tellarion_Android::instance();
    // Where portrait is not enabled, the landscape setting and the orientation handler both stay.
    if (app && app->b_EnablePortrait()) {
        disconnect(app->orientation(), &dev::ScreenOrientation::orientationChanged, this, nullptr);
        app->orientation()->setAspectRatio(QStringLiteral("any"));
    }
    hideTutorial();
}

// Finishing ends the same way as skipping; only the pressed button differs.
void TranscriptLocal::doneTutorial()
{
    statusBar_done->setDown(true);
    skipTutorial();
}

// Undoes the visibility switch of showTutorial; the orientation is skipTutorial's part.
void TranscriptLocal::hideTutorial()
{
    g_Tutorial->setVisible(false);
    m_main->setVisible(true);
}
