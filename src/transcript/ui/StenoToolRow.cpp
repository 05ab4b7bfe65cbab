/*
 * Builds the tool row and keeps its controls in step with the StenoText list it drives. User
 * actions go from a button's signal to the list or to the owner's callbacks; the list's own
 * signals come back to update the auto scroll toggle and the font slider. Slider, checkbox and
 * list each affect the others, so signal blockers break the loops. Visibility depends on three
 * shared flags (all tools shown, full screen, save offered), which showAllTools combines.
 */
#include "StenoToolRow.h"

#include "HorizontalFormattingList.h"
#include "StenoLineModel.h"
#include "StenoNotice.h"
#include "StenoText.h"
#include "clock/Clock.h"
#include "transcript/MobileLineObject.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

namespace {
QToolButton *toolButton(QWidget *parent, const QString &name, const QString &text, bool checkable)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setMinimumHeight(40);
    return b;
}
} // namespace

StenoToolRow::StenoToolRow(StenoText *list, QWidget *parent)
    : QWidget(parent), m_list(list), m_scrollNotice(new StenoNotice(this)), m_saveNotice(new StenoNotice(this))
{
    setObjectName(QStringLiteral("connBtn_hb"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    lScroll_btn = toolButton(this, QStringLiteral("lScroll_btn"), tr("Auto scroll"), true);
    lScroll_btn->setChecked(true);
    keySearch_btn = toolButton(this, QStringLiteral("keySearch_btn"), tr("Search"), true);
    report_btn = toolButton(this, QStringLiteral("report_btn"), tr("Report"), true);
    save_btn = toolButton(this, QStringLiteral("save_btn"), tr("Save"), true);
    toggleFontSlider_tb = toolButton(this, QStringLiteral("toggleFontSlider_tb"), tr("Font"), true);
    fontSlider_hb = new QWidget(this);
    fontSlider_hb->setObjectName(QStringLiteral("fontSlider_hb"));
    auto *fontRow = new QHBoxLayout(fontSlider_hb);
    fontRow->setContentsMargins(0, 0, 0, 0);
    fontSize_hs = new QSlider(Qt::Horizontal, fontSlider_hb);
    // A new slider stands at 0, so this range moves it to 8. That happens before valueChanged is
    // connected, so it can't switch off the list's auto size.
    fontSize_hs->setRange(kMinFont, kMaxFont);
    autoFontSize_chk = new QCheckBox(tr("Auto size"), fontSlider_hb);
    autoFontSize_chk->setChecked(m_list->autoSize());
    fontRow->addWidget(fontSize_hs, 1);
    fontRow->addWidget(autoFontSize_chk);
    fontSlider_hb->setVisible(false);
    hfl_Format = new HorizontalFormattingList(this);
    fullScreen_btn = toolButton(this, QStringLiteral("fullScreen_btn"), tr("Full screen"), false);
    fullScreenRestore_btn = toolButton(this, QStringLiteral("fullScreenRestore_btn"), tr("Restore"), false);
    fullScreenRestore_btn->setVisible(false);

    row->addWidget(lScroll_btn);
    row->addWidget(keySearch_btn);
    row->addWidget(report_btn);
    row->addWidget(save_btn);
    row->addStretch(1);
    row->addWidget(toggleFontSlider_tb);
    row->addWidget(fontSlider_hb, 1);
    row->addWidget(hfl_Format);
    row->addWidget(fullScreen_btn);
    m_others = {lScroll_btn, keySearch_btn, report_btn, save_btn, fullScreen_btn};

    // The toggle was checked before its handler was connected, so the list is told directly here,
    // and no notice appears at construction.
    m_list->setFollowsEnd(autoScroll());
    // Uses toggled, not clicked, so that setAutoScroll and a swipe take this same path; setting
    // the state it already has emits nothing and shows no notice.
    connect(lScroll_btn, &QToolButton::toggled, this, [this](bool on) {
        m_list->setFollowsEnd(on);
        m_scrollNotice->show(lScroll_btn, on ? tr("Auto scroll: ON") : tr("Auto scroll: OFF"));
        if (on) {
            clk::Clock::instance().defer([this] { m_list->scrollToBottom(); }, this);
        }
    });
    connect(m_list, &StenoText::swiped, this, [this] {
        if (autoScroll()) {
            setAutoScroll(false);
        }
    });
    connect(save_btn, &QToolButton::clicked, this, [this] {
        // The button is checkable, so a click leaves it checked; resetting it makes it act as a
        // one-shot. The reset emits no clicked signal, so it doesn't save again.
        save_btn->setChecked(false);
        if (onSave) {
            onSave();
        }
    });
    connect(fullScreen_btn, &QToolButton::clicked, this, [this] {
        if (onFullscreen) {
            onFullscreen();
        }
    });
    connect(fullScreenRestore_btn, &QToolButton::clicked, this, [this] {
        if (onFullscreen) {
            onFullscreen();
        }
    });
    connect(toggleFontSlider_tb, &QToolButton::clicked, this, &StenoToolRow::toggleFontGroup);
    connect(fontSize_hs, &QSlider::valueChanged, this, [this](int v) {
        // Without the blocker, unchecking the box would run its toggled handler and set the list's
        // size a second time.
        const QSignalBlocker block(autoFontSize_chk);
        autoFontSize_chk->setChecked(false);
        m_list->setAutoSize(false);
        m_list->setFontSize(v);
    });
    connect(autoFontSize_chk, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_list->setAutoSize(true);
        } else {
            m_list->setAutoSize(false);
            m_list->setFontSize(fontSize_hs->value());
        }
    });
    // The list reports its own size changes here. Unblocked, setValue would look like a drag of
    // the slider and turn auto size off. The slider clamps to its range, so a list size of 100
    // shows as 96.
    connect(m_list, &StenoText::resizeSteno, this, [this] {
        const QSignalBlocker block(fontSize_hs);
        fontSize_hs->setValue(m_list->fontSize());
    });
    connect(hfl_Format, &HorizontalFormattingList::formatChanged, this, &StenoToolRow::formatChanged);
    connect(hfl_Format, &HorizontalFormattingList::listOpened, this, [this] { showAllTools(false); });
    connect(hfl_Format, &HorizontalFormattingList::listClosed, this, [this] { showAllTools(true); });
    const QSignalBlocker block(fontSize_hs);
    fontSize_hs->setValue(m_list->fontSize());
}

bool StenoToolRow::autoScroll() const
{
    return lScroll_btn->isChecked();
}

void StenoToolRow::setAutoScroll(bool on)
{
    lScroll_btn->setChecked(on);
}

void StenoToolRow::showSaveNotice()
{
    m_saveNotice->show(save_btn, tr("Transcript saved."));
}

void StenoToolRow::setFullScreenShown(bool fullScreen)
{
    m_fullScreen = fullScreen;
    // With the font group open outside full screen, both full-screen buttons are hidden: this one
    // needs m_showAll, the other needs full screen.
    fullScreen_btn->setVisible(!fullScreen && m_showAll);
    fullScreenRestore_btn->setVisible(fullScreen);
    if (fullScreen) {
        fullScreenRestore_btn->raise();
    }
}

void StenoToolRow::setSaveOffered(bool on)
{
    m_saveOffered = on;
    save_btn->setVisible(m_showAll && on);
}

void StenoToolRow::showAllTools(bool on)
{
    m_showAll = on;
    for (QWidget *w : m_others) {
        w->setVisible(on);
    }
    // Must follow the loop, which has just shown the save button even if it isn't offered.
    save_btn->setVisible(on && m_saveOffered);
    // The font toggle stays while its group is open, since it is also what closes the group; the
    // format picker stays on the same terms.
    toggleFontSlider_tb->setVisible(on || fontSlider_hb->isVisibleTo(this));
    hfl_Format->setVisible(on || hfl_Format->isOpen());
    // Also corrects the loop, which would otherwise show the full-screen button while already in
    // full screen.
    setFullScreenShown(m_fullScreen);
}

void StenoToolRow::toggleFontGroup()
{
    // isVisibleTo ignores whether the row itself is on screen, so the group's state reads
    // correctly even under a hidden parent.
    const bool open = !fontSlider_hb->isVisibleTo(this);
    if (open) {
        const QSignalBlocker block(fontSize_hs);
        fontSize_hs->setValue(m_list->fontSize());
        autoFontSize_chk->setChecked(m_list->autoSize());
    }
    fontSlider_hb->setVisible(open);
    // Sets the checked state from the group, so it also holds when this is called without a click;
    // the button is connected through clicked, so this doesn't re-enter.
    toggleFontSlider_tb->setChecked(open);
    showAllTools(!open);
}

void StenoToolRow::formatChanged(const QString &format)
{
    if (format == HorizontalFormattingList::NUMBERS) {
        MobileLineObject::setMode(MobileLineObject::MODE_PAGE);
    } else if (format == HorizontalFormattingList::TIMES) {
        MobileLineObject::setMode(MobileLineObject::MODE_TIME);
    } else {
        MobileLineObject::setMode(MobileLineObject::MODE_NONE);
    }
    // The mode is set by a static call that names no list, so this list's rows must be announced
    // separately.
    m_list->rows()->announceAll();
    if (m_list->autoSize()) {
        m_list->setFontSize(0);
    }
}
