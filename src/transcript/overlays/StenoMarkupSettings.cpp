/*
 * Offers two spinners over one shared list of number texts and reports the picks through the
 * pop-over that holds the form. The setters move the spinners to the numbers in use before it is
 * shown, and OK reads the spinners, not the stored defaults. Without a caller both buttons do
 * nothing.
 */
#include "StenoMarkupSettings.h"

#include "ui/Popup.h"
#include "ui/SpinnerList.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

// Built once, on the first call, then shared by both spinners and by select(). It holds kMaxLines
// + 1 texts because zero is a choice too.
const QStringList &StenoMarkupSettings::ac_Ten()
{
    static const QStringList items = [] {
        QStringList l;
        for (int i = 0; i <= kMaxLines; ++i) {
            l << QString::number(i);
        }
        return l;
    }();
    return items;
}

StenoMarkupSettings::StenoMarkupSettings(QWidget *parent) : QWidget(parent)
{
    setFixedSize(720, 380);
    auto *col = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Lines before"), this), 0, 0, Qt::AlignHCenter);
    grid->addWidget(new QLabel(QStringLiteral("Lines after"), this), 0, 1, Qt::AlignHCenter);
    sl_LinesBefore = new ui::SpinnerList(this);
    sl_LinesBefore->setObjectName(QStringLiteral("sl_LinesBefore"));
    sl_LinesAfter = new ui::SpinnerList(this);
    sl_LinesAfter->setObjectName(QStringLiteral("sl_LinesAfter"));
    for (ui::SpinnerList *list : {sl_LinesBefore, sl_LinesAfter}) {
        // The items must be in place before select(), which sets an index into them.
        list->setItems(ac_Ten());
        list->setWrap(false);
        select(list, 0);
    }
    grid->addWidget(sl_LinesBefore, 1, 0);
    grid->addWidget(sl_LinesAfter, 1, 1);
    col->addLayout(grid);
    auto *row = new QHBoxLayout;
    btn_OK = new QPushButton(QStringLiteral("OK"), this);
    btn_OK->setObjectName(QStringLiteral("btn_OK"));
    btn_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    row->addWidget(btn_OK);
    row->addWidget(btn_Cancel);
    col->addLayout(row);

    connect(btn_OK, &QPushButton::clicked, this, [this] {
        if (m_caller) {
            // The record carries texts, so a pick of 3 leaves as "3" and the receiver turns it
            // back into a number.
            m_caller->close(true, amf::Value::record({{QStringLiteral("linesBefore"), sl_LinesBefore->selectedItem()},
                                                      {QStringLiteral("linesAfter"), sl_LinesAfter->selectedItem()}}));
        }
    });
    connect(btn_Cancel, &QPushButton::clicked, this, [this] {
        if (m_caller) {
            m_caller->close(false);
        }
    });
}

void StenoMarkupSettings::select(ui::SpinnerList *list, int n)
{
    // Looked up by text: 3 is found at index 3, while 12 or -1 is not in the list and falls back
    // to index 0.
    const int at = int(ac_Ten().indexOf(QString::number(n)));
    list->setSelectedIndex(at >= 0 ? at : 0);
}

void StenoMarkupSettings::setDefaultLinesBefore(int n)
{
    // Kept as given, even when the spinner has no such item and shows "0".
    m_before = n;
    select(sl_LinesBefore, n);
}

void StenoMarkupSettings::setDefaultLinesAfter(int n)
{
    m_after = n;
    select(sl_LinesAfter, n);
}

} // namespace brevaxis::overlays
