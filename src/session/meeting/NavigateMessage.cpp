/*
 * Builds a callout from a word-wrapped label and a closing button. The label starts empty, so
 * refit() has to run after its text is set.
 */
#include "NavigateMessage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv3::overlays {

namespace {
constexpr int kLabelWidth = 300;
}

NavigateMessage::NavigateMessage(QWidget *parent) : ui::Callout(parent)
{
    setObjectName(QStringLiteral("NavigateMessage"));
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    label = new QLabel(box);
    label->setObjectName(QStringLiteral("label"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFixedWidth(kLabelWidth);
    btn_Close = new QPushButton(tr("OK"), box);
    btn_Close->setObjectName(QStringLiteral("btn_Close"));
    col->addWidget(label);
    col->addWidget(btn_Close, 0, Qt::AlignRight);
    setContent(box);
    setVerticalPosition(ui::CalloutPosition::After);
    setHorizontalPosition(ui::CalloutPosition::Start);
    connect(btn_Close, &QPushButton::clicked, this, [this] { close(false); });
}

void NavigateMessage::refit()
{
    // A wrapped label's height depends on its width, so it is taken for the fixed width. The order
    // runs outwards: the box needs the label's height, the callout the box's size, and the
    // placement the callout's.
    label->setFixedHeight(label->heightForWidth(kLabelWidth));
    content()->adjustSize();
    adjustSize();
    updatePlacement();
}

} // namespace kv3::overlays
