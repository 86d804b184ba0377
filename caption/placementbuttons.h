#pragma once

class QWidget;

namespace caption {

class BalloonTip;

// Creates the row of eight buttons that set where the balloon's pointer sits.
void createPlacementButtons(QWidget *parent, BalloonTip *balloon);

} // namespace caption
