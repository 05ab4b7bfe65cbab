/*
 * Joins a WhiteboardManager to the BoardView that shows it and links tool buttons to the board's
 * tools. The buttons are pruned before they are registered, so the board is never given one that
 * init is about to delete.
 */
#include "WBMobile.h"

#include "BoardView.h"
#include "meetingboard/WhiteboardManager.h"

#include <QAbstractButton>
#include <QHash>
#include <QLayout>
#include <QVBoxLayout>

namespace meetingboard {

const QStringList &WBMobile::masterOptionsList()
{
    static const QStringList keys{"select", "line", "rect", "circle", "tri", "poly",
                                  "wedge", "pencil", "text", "stamp", "bridestamp"};
    return keys;
}

QString WBMobile::toolForKey(const QString &key)
{
    // Two keys, "stamp" and "bridestamp", lead to the same tool.
    static const QHash<QString, QString> tools{
        {"select", "Select"},   {"line", "Line"},     {"rect", "Rectangle"}, {"circle", "Circle"},
        {"tri", "Triangle"},    {"poly", "Polygon"},  {"wedge", "Wedge"},    {"pencil", "Freehand"},
        {"text", "Text"},       {"stamp", "Stamp"},   {"bridestamp", "Stamp"}};
    return tools.value(key);
}

WBMobile::WBMobile(QWidget *parent) : QWidget(parent), m_board(std::make_unique<WhiteboardManager>())
{
    setObjectName(QStringLiteral("wb_Main"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    m_view = new BoardView(m_board.get(), this);
    col->addWidget(m_view);
    connect(m_board.get(), &WhiteboardManager::focusWanted, m_view, [this] { m_view->setFocus(); });
}

WBMobile::~WBMobile()
{
    // The m_board member is destroyed before QWidget's destructor deletes the child view, so the
    // view has to let go of the board here.
    m_view->detach();
}

void WBMobile::handleWhiteboardOptions(QWidget *toolBox, const QString &options)
{
    const QStringList pieces = options.split(QLatin1Char(','));
    for (const QString &key : masterOptionsList()) {
        // Whole pieces are compared, blanks included: "rect, line" keeps "rect" but not "line",
        // since its second piece is " line".
        if (pieces.contains(key))
            continue;
        if (QWidget *child = toolBox->findChild<QWidget *>(key, Qt::FindDirectChildrenOnly)) {
            if (toolBox->layout())
                toolBox->layout()->removeWidget(child);
            // Deleted at once rather than later, so the search in init no longer finds it.
            delete child;
        }
    }
}

void WBMobile::init(QWidget *toolBox, const QString &options)
{
    if (toolBox) {
        handleWhiteboardOptions(toolBox, options);
        for (const QString &key : masterOptionsList()) {
            if (auto *button = toolBox->findChild<QAbstractButton *>(key, Qt::FindDirectChildrenOnly))
                m_board->toolController()->registerButton(toolForKey(key), button);
        }
    }
    m_board->toolController()->setTool(QStringLiteral("Select"));
}

void WBMobile::setScrollMode(bool on)
{
    m_board->setEnableCreation(!on);
    m_board->setEnableSelection(!on);
    m_view->setScrolling(on);
}

void WBMobile::exit()
{
    // The board object itself lives on until this widget is destroyed, so board() stays valid
    // after exit().
    m_view->detach();
    m_board->disconnect();
}

} // namespace meetingboard
