#pragma once
// Prints a board page on the system's printer: the print dialog asks the
// user first, and a cancelled dialog prints nothing.
#include "meetingboard/IPagePrinter.h"

class QWidget;

namespace meetingboard {

class SystemPagePrinter : public IPagePrinter {
public:
    explicit SystemPagePrinter(QWidget *dialogParent = nullptr) : m_parent(dialogParent) {}
    bool printPage(QGraphicsScene &scene, const QRectF &area) override;

private:
    QWidget *m_parent;
};

} // namespace meetingboard
