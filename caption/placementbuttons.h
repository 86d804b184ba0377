#pragma once

#include <QList>

class QPushButton;
class QWidget;

namespace caption {

class BalloonTip;

// Creates the row of eight buttons that set where the balloon's pointer sits; left to right.
QList<QPushButton *> createPlacementButtons(QWidget *parent, BalloonTip *tip);

} // namespace caption
