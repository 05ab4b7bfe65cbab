#pragma once
// The title label at the top of a standard-meeting screen's content, and its
// colour: the action bar's text colour while the account skin gives the
// screens a colour of their own.
#include <QString>

class QLabel;
class QWidget;

namespace kv3::views {

QLabel *makeScreenTitle(const QString &text, const QString &objectName, QWidget *parent);
void colourTitleFromSkin(QLabel *title);

} // namespace kv3::views
