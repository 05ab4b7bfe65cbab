/*
 * Shows two lists and two text fields and turns their changes into four separate signals that
 * carry no value; a listener calls the matching getter. Values flow in on show: the setters leave
 * them in strings and showEvent copies them to the controls, so a setter called while the panel is
 * visible has no effect until the next show.
 */
#include "StampSettings.h"

#include "FontSettings.h"
#include "shapes/ExhibitStampTool.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace markup {

namespace {
QWidget *group(QWidget *parent, const char *name, std::initializer_list<QWidget *> children)
{
    auto *g = new QWidget(parent);
    g->setObjectName(QLatin1String(name));
    auto *l = new QVBoxLayout(g);
    for (QWidget *c : children)
        l->addWidget(c);
    return g;
}
// A list can have a current item that is not selected, for instance after the selection was
// cleared, so both are checked; no selection gives an empty string.
QString selected(const QListWidget *list)
{
    const QListWidgetItem *item = list->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}
} // namespace

StampSettings::StampSettings(QWidget *parent)
    : QWidget(parent), m_families(new QListWidget(this)), m_headings(new QListWidget(this)),
      m_witness(new QLineEdit(this)), m_initials(new QLineEdit(this))
{
    setFixedHeight(380);
    m_families->setObjectName(QStringLiteral("sl_FontFamily"));
    m_headings->setObjectName(QStringLiteral("sl_ExhibitHeading"));
    m_witness->setObjectName(QStringLiteral("witness_ti"));
    m_initials->setObjectName(QStringLiteral("initials_ti"));
    m_witness->setPlaceholderText(QStringLiteral("Witness"));
    m_initials->setPlaceholderText(QStringLiteral("Initials"));
    m_witness->setMaxLength(1024);
    m_initials->setMaxLength(1024);
    m_witness->setMinimumWidth(180);
    m_initials->setMinimumWidth(180);
    m_families->addItems(ExhibitStampTool::FONT_FAMILY_DEFAULT_OPTIONS);
    m_headings->addItems(ExhibitStampTool::EXHIBIT_HEADING_DEFAULT_OPTIONS);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(group(this, "vg_FontFamily", {m_families}));
    layout->addWidget(group(this, "vg_Heading", {m_headings}));
    layout->addWidget(group(this, "vg_Text", {m_witness, m_initials}));
    // currentRowChanged also reports changes made by code, whereas textEdited below reports the
    // user's edits alone.
    connect(m_families, &QListWidget::currentRowChanged, this, &StampSettings::fontChanged);
    connect(m_headings, &QListWidget::currentRowChanged, this, &StampSettings::headingChanged);
    connect(m_witness, &QLineEdit::textEdited, this, &StampSettings::witnessChanged);
    connect(m_initials, &QLineEdit::textEdited, this, &StampSettings::initialsChanged);
}

QString StampSettings::fontFamily() const { return selected(m_families); }
QString StampSettings::heading() const { return selected(m_headings); }

void StampSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each show starts from the stored values again: with "old" stored and "new" typed, hiding and
    // showing the panel without another setWitness brings "old" back.
    selectEntry(m_families, s_defaultFontFamily);
    selectEntry(m_headings, s_defaultHeading);
    m_witness->setText(s_defaultWitness); // setText does not count as an edit
    m_initials->setText(s_defaultInitials);
}

} // namespace markup
