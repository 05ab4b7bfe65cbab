#pragma once
// The base of every board tool: its flags, its editor's name, its id, and
// the ordered list of the properties its shapes carry. A property's id on
// the wire is its position in that list, as decimal text.
#include "IWhiteboardTool.h"
#include "PropertyBag.h"

#include <QHash>
#include <QList>
#include <QString>

namespace meetingboard {

struct PropertyEntry {
    QString name;
    bool required = true;
};

class WhiteboardTool : public IWhiteboardTool {
public:
    void onSelect() override {}
    void onDeselect() override {}

    void registerProperty(const QString &name, bool required = true);
    const QList<PropertyEntry> &getPropertyBagSource() const { return m_properties; }
    // The id text of the name, or an empty text when the tool has none.
    QString nameToId(const QString &name) const { return m_ids.value(name); }
    bool expectsProperty(const QString &name) const { return m_ids.contains(name); }
    void setManager(IBoard *board) { m_board = board; }
    IBoard *getManager() const { return m_board; }

    bool canInstanciate = false;
    QString editor;
    bool customPress = false;
    QString id;

private:
    QList<PropertyEntry> m_properties;
    QHash<QString, QString> m_ids;
    IBoard *m_board = nullptr;
};

} // namespace meetingboard
