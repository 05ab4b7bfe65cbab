/*
 * Shows the held font family and size as selections in two lists and takes the user's choices back
 * from them. Showing the panel pushes the held values into the lists through selectEntry, with
 * signals blocked; a row change runs the other way, through userChanged, which stores first and
 * then emits.
 */
#include "FontSettings.h"

#include "shapes/TextTool.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace markup {

void selectEntry(QListWidget *list, const QString &text)
{
    // Without the blocker, selecting the size in showEvent would run userChanged, which would
    // overwrite the held family with the row still selected from before.
    const QSignalBlocker quiet(list);
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    // Row -1 leaves no current item, which is what userChanged tests for, so a held size of 13
    // with no such entry survives a change of family.
    list->setCurrentRow(found.isEmpty() ? -1 : list->row(found.first()));
    if (found.isEmpty())
        list->clearSelection();
}

FontSettings::FontSettings(QWidget *parent)
    : QWidget(parent), m_families(new QListWidget(this)), m_sizes(new QListWidget(this))
{
    setFixedHeight(380);
    auto *layout = new QHBoxLayout(this);
    auto *vgFamily = new QWidget(this);
    vgFamily->setObjectName(QStringLiteral("vg_FontFamily"));
    (new QVBoxLayout(vgFamily))->addWidget(m_families);
    auto *vgSize = new QWidget(this);
    vgSize->setObjectName(QStringLiteral("vg_FontSize"));
    (new QVBoxLayout(vgSize))->addWidget(m_sizes);
    layout->addWidget(vgFamily);
    layout->addWidget(vgSize);
    m_families->setObjectName(QStringLiteral("sl_FontFamily"));
    m_sizes->setObjectName(QStringLiteral("sl_FontSize"));
    m_families->addItems(TextTool::FONT_FAMILY_DEFAULT_OPTIONS);
    m_sizes->addItems(TextTool::FONT_SIZE_DEFAULT_OPTIONS);
    connect(m_families, &QListWidget::currentRowChanged, this, &FontSettings::userChanged);
    connect(m_sizes, &QListWidget::currentRowChanged, this, &FontSettings::userChanged);
}

void FontSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    selectEntry(m_sizes, QString::number(i_FontSize));
    selectEntry(m_families, s_FontFamily);
}

void FontSettings::userChanged()
{
    // Both lists call this slot, so it reads both; a list with no current item is skipped.
    if (const QListWidgetItem *size = m_sizes->currentItem())
        i_FontSize = size->text().toInt();
    if (const QListWidgetItem *family = m_families->currentItem())
        s_FontFamily = family->text();
    emit fontChanged();
}

} // namespace markup
