#pragma once
// The settings bars of the line, pencil, circle and rectangle tools: the
// line's colour, thickness and opacity, with the arrow heads (line) or the
// fill's colour and opacity (circle and rectangle, two instances of one class).
#include "SettingsBar.h"

namespace markup {

class HorizontalArrowList;

class PencilMenu : public SettingsBar {
    Q_OBJECT
public:
    explicit PencilMenu(QWidget *parent = nullptr);

protected:
    PencilMenu(QWidget *parent, bool withArrows);
};

class LineMenu : public PencilMenu {
    Q_OBJECT
public:
    explicit LineMenu(QWidget *parent = nullptr);
};

class StandardMenu : public SettingsBar {
    Q_OBJECT
public:
    explicit StandardMenu(QWidget *parent = nullptr);
};

} // namespace markup
