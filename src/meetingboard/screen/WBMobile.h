#pragma once
// The phone's board: a board with its drawing area, the tool buttons that
// the account's allowed tools ("Acc_WBoardOptions") keep, the option-bar
// stack and a scroll mode (no creating, no selecting: a drag pans).
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>

namespace meetingboard {

class BoardView;
class WhiteboardManager;

class WBMobile : public QWidget {
    Q_OBJECT
public:
    // The tool keys the account's list can keep, in order.
    static const QStringList &masterOptionsList();
    // The tool a master key names ("rect" → "Rectangle"); empty for none.
    static QString toolForKey(const QString &key);

    explicit WBMobile(QWidget *parent = nullptr);
    ~WBMobile() override;

    // Removes every child of `toolBox` named after a master key that the
    // comma-separated `options` do not list exactly; then the buttons left
    // are registered as their tools' buttons and the tool "Select" set.
    void init(QWidget *toolBox, const QString &options);
    static void handleWhiteboardOptions(QWidget *toolBox, const QString &options);
    void setScrollMode(bool on);
    // Leaves the board; nothing reaches it any more.
    void exit();

    WhiteboardManager *board() const { return m_board.get(); }
    BoardView *drawingArea() const { return m_view; }

private:
    std::unique_ptr<WhiteboardManager> m_board;
    BoardView *m_view;
};

} // namespace meetingboard
