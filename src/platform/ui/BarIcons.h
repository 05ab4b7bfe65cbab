#pragma once
// The action bars' pictures: the desktop icon theme's, where it has one of
// the name, else a simple picture drawn here in the bar's text colour.
//   exit, camera, mic, mic-off, record, record-on, record-paused, chat,
//   exhibits, resize, demo, files
#include <QColor>
#include <QIcon>
#include <QString>

namespace ui {

class BarIcons {
public:
    // The picture `name` at `size` pixels, drawn in `ink` when the theme has none.
    static QIcon icon(const QString &name, const QColor &ink, int size = 24);
    // The drawn picture alone (no theme), for tests and the fallbacks.
    static QPixmap drawn(const QString &name, const QColor &ink, int size = 24);
    // The theme's name for one of ours ("" when there is none).
    static QString themeName(const QString &name);
};

} // namespace ui
