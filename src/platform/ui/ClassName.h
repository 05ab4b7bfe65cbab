#pragma once
// Screens are told apart by their class name without package: behaviour that
// depends on the active screen compares "VTL", not "kv3.views.VTL".
#include <QString>
#include <QStringView>

namespace ui {

// "kv3.views.VTL" -> "VTL"; "a::b::C" -> "C"; a name without package stays.
inline QString classNameWithoutPackage(QStringView name)
{
    qsizetype cut = -1;
    for (qsizetype i = name.size() - 1; i >= 0; --i) {
        if (name[i] == u'.' || name[i] == u':') {
            cut = i;
            break;
        }
    }
    return name.mid(cut + 1).toString();
}

} // namespace ui
