/*
 * Floats a label over the anchor's window until a one-shot timer calls close, which also runs
 * before each new notice and on destruction, so at most one label is up.
 */
#include "StenoNotice.h"

#include <QLabel>

StenoNotice::StenoNotice(QObject *parent) : QObject(parent) {}

StenoNotice::~StenoNotice()
{
    close();
}

void StenoNotice::show(QWidget *anchor, const QString &text)
{
    close();
    QWidget *layer = anchor->window();
    auto *label = new QLabel(layer);
    label->setObjectName(QStringLiteral("stenoNotice"));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setMargin(10);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("QLabel { background: #333333; color: #FFFFFF; border-radius: 6px; }"));
    label->adjustSize();
    const QPoint top = anchor->mapTo(layer, QPoint(anchor->width() / 2, 0));
    // Keeps the label in the window: 100 wide and centred on 20, it would start at -30, so x
    // becomes 0.
    int x = qBound(0, top.x() - label->width() / 2, qMax(0, layer->width() - label->width()));
    int y = top.y() - label->height() - 4;
    // With no room above, the label goes below the anchor.
    if (y < 0) {
        y = anchor->mapTo(layer, QPoint(0, anchor->height())).y() + 4;
    }
    label->move(x, y);
    label->show();
    label->raise();
    m_label = label;
    m_timer = clk::Clock::instance().singleShot(kShowMs, [this] { close(); }, this);
}

void StenoNotice::close()
{
    m_timer.stop();
    // The pointer is null if the window has already destroyed the label, and deleting null does
    // nothing.
    delete m_label.data();
    m_label = nullptr;
}

QString StenoNotice::text() const
{
    return m_label ? m_label->text() : QString();
}
