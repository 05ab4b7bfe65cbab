#include "Popup.h"

#include "clock/Clock.h"

namespace ui {

Popup::Popup(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    hide();
}

Popup::~Popup()
{
    delete m_backdrop;
}

QWidget *Popup::layerFor(QWidget *w)
{
    return w ? w->window() : nullptr;
}

void Popup::open(QWidget *owner, bool modal)
{
    if (m_open || !owner)
        return;
    m_owner = owner;
    QWidget *layer = layerFor(owner);
    if (modal) {
        m_backdrop = new QWidget(layer);
        m_backdrop->setObjectName(QStringLiteral("popupBackdrop"));
        m_backdrop->setAttribute(Qt::WA_StyledBackground, true);
        m_backdrop->setStyleSheet(QStringLiteral("#popupBackdrop { background: rgba(0, 0, 0, 64); }"));
        m_backdrop->setGeometry(layer->rect());
        m_backdrop->show();
        m_backdrop->raise();
    }
    const QPoint at = positionOnLayer();
    setParent(layer);
    move(at);
    if (!m_contentMade) {
        m_contentMade = true;
        createContent();
    }
    m_open = true;
    adjustSize();
    show();
    raise();
    emit opened();
    if (!m_created) {
        clk::Clock::instance().defer(
            [this] {
                if (!m_open || m_created)
                    return;
                m_created = true;
                adjustSize();
                creationComplete();
            },
            this);
    }
}

void Popup::close(bool commit, const amf::Value &data)
{
    if (!m_open)
        return;
    m_open = false;
    hide();
    delete m_backdrop;
    m_backdrop = nullptr;
    emit closed(commit, data);
    deleteLater();
}

void Popup::centerOverOwner()
{
    if (!m_owner)
        return;
    QWidget *layer = layerFor(m_owner);
    const QPoint ownerAt = m_owner->mapTo(layer, QPoint(0, 0));
    moveOnLayer(ownerAt.x() + (m_owner->width() - width()) / 2, ownerAt.y() + (m_owner->height() - height()) / 2);
}

void Popup::moveOnLayer(int x, int y)
{
    move(x, y); // the popup is a direct child of its layer once open
}

QPoint Popup::positionOnLayer() const
{
    return pos();
}

} // namespace ui
