/*
 * Lets the user pick a stamp picture and a fill colour, and mirrors both for the held shape. The
 * choice lives in m_index, m_fillOn and m_colour; the controls only display it and are created at
 * the first show. User clicks change these fields and go out through updateValue, while setValue
 * changes the fields and the display without writing to the shape.
 */
#include "_menuBrideStamps.h"

#include "ColourPicker.h"
#include "StampPictures.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace meetingboard {

namespace {
QIcon iconOf(int index)
{
    QPixmap pixmap(40, 40);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(40 / StampPictures::kSize, 40 / StampPictures::kSize);
    StampPictures::picture(index)->paint(&painter);
    return QIcon(pixmap);
}
} // namespace

_menuBrideStamps::_menuBrideStamps(QWidget *parent) : WhiteboardMenuBar(parent)
{
    setObjectName(QStringLiteral("menu"));
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

const Graphics *_menuBrideStamps::getStampAsset(int index) const
{
    return StampPictures::picture(index);
}

void _menuBrideStamps::showEvent(QShowEvent *event)
{
    WhiteboardMenuBar::showEvent(event);
    // Runs at every show; build returns at once after the first.
    build();
}

void _menuBrideStamps::build()
{
    if (m_built)
        return;
    // Must be set before the closing showState, which does nothing while m_built is false. That
    // call brings the new controls in line with values set before the bar was shown.
    m_built = true;
    m_stamps = new QButtonGroup(this);
    m_stamps->setExclusive(true);
    auto *links = new QWidget(this);
    links->setObjectName(QStringLiteral("stampLinks"));
    auto *linkRow = new QHBoxLayout(links);
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->setSpacing(2);
    for (int i = 0; i < StampPictures::kCount; ++i) {
        auto *b = new QToolButton(links);
        // Object names count from 1 but button ids from 0, so "stamp1" is the button that sends
        // type 0.
        b->setObjectName(QStringLiteral("stamp%1").arg(i + 1));
        b->setIcon(iconOf(i));
        b->setIconSize(QSize(32, 32));
        b->setToolTip(StampPictures::name(i));
        b->setCheckable(true);
        b->setAutoRaise(true);
        m_stamps->addButton(b, i);
        linkRow->addWidget(b);
    }
    // idClicked reports user clicks only. setChecked in showState does not raise it, so showing a
    // state does not write the stamp back to the shape.
    connect(m_stamps, &QButtonGroup::idClicked, this, &_menuBrideStamps::onStampClicked);
    m_fill = new QToolButton(this);
    m_fill->setObjectName(QStringLiteral("fill"));
    m_fill->setText(tr("Fill"));
    m_fill->setCheckable(true);
    connect(m_fill, &QToolButton::clicked, this, &_menuBrideStamps::onFillPressed);
    m_picker = new ColourPicker(this);
    connect(m_picker, &ColourPicker::changed, this, &_menuBrideStamps::onColourChosen);
    row()->addWidget(links);
    row()->addWidget(m_fill);
    row()->addWidget(m_picker);
    row()->addStretch(1);
    showState();
}

void _menuBrideStamps::showState()
{
    if (!m_built)
        return;
    if (QAbstractButton *b = m_stamps->button(m_index))
        b->setChecked(true);
    m_fill->setChecked(m_fillOn);
    m_picker->setEnabled(m_fillOn);
    m_picker->setSelectedColor(m_colour);
}

QToolButton *_menuBrideStamps::stampButton(int index) const
{
    // The group is null until build has run, and button() gives null for an unknown id, which
    // qobject_cast passes on.
    return m_stamps ? qobject_cast<QToolButton *>(m_stamps->button(index)) : nullptr;
}

void _menuBrideStamps::onStampClicked(int index)
{
    m_index = index;
    updateValue(QStringLiteral("type"), Value(index));
}

void _menuBrideStamps::onFillPressed()
{
    // The field decides, not the button: showState then sets the checkable button to match.
    // Switching off sends -1 but keeps m_colour, so switching on again sends the earlier colour.
    m_fillOn = !m_fillOn;
    showState();
    updateValue(QStringLiteral("fillColor"), m_fillOn ? Value(double(m_colour)) : Value(-1));
}

void _menuBrideStamps::onColourChosen(quint32 rgb)
{
    // Keeps the low 24 bits, so an alpha byte in the picker's value is dropped: 0xFF102030 becomes
    // 0x102030.
    m_colour = rgb & 0xFFFFFF;
    updateValue(QStringLiteral("fillColor"), Value(double(m_colour)));
}

Value _menuBrideStamps::getValue(const QString &name) const
{
    if (name == QLatin1String("fillColor"))
        return m_fillOn ? Value(double(m_colour)) : Value(-1);
    if (name == QLatin1String("type"))
        return Value(m_index);
    return Value(nullptr);
}

void _menuBrideStamps::setValue(const QString &name, const Value &v)
{
    if (name == QLatin1String("fillColor")) {
        const double n = value::number(v);
        if (n == -1) {
            // m_colour is left as it was, since -1 is the marker for no fill and not a colour.
            m_fillOn = false;
        } else {
            m_fillOn = true;
            m_colour = quint32(qint64(value::whole(n))) & 0xFFFFFF;
        }
        showState();
    } else if (name == QLatin1String("type")) {
        const int i = value::whole(v);
        // An index outside the picture range is ignored and the earlier choice stays.
        if (i >= 0 && i < StampPictures::kCount)
            m_index = i;
        showState();
    }
}

} // namespace meetingboard
