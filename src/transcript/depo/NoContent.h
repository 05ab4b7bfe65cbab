#pragma once
// The empty pane's screen: shown when neither the transcript nor a video has
// anything to show.
#include "ui/View.h"

class NoContent : public ui::View {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("NoContent");
    NoContent();
};
