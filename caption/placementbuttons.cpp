#include "caption/placementbuttons.h"

#include "caption/balloontip.h"

#include <QPushButton>

namespace caption {

QList<QPushButton *> createPlacementButtons(QWidget *parent, BalloonTip *tip)
{
    QList<QPushButton *> buttons;
    for (const balloon::PlacementButton &p : balloon::placementButtons) {
        auto *button = new QPushButton(QString::fromUtf8(p.caption), parent);
        button->setObjectName(QString::fromUtf8(p.name));
        button->setGeometry(16 + 40 * int(buttons.size()), 165, 40, 24);
        button->setCheckable(true);
        button->setChecked(p.placement == tip->tailPlacement());
        buttons << button;
    }
    // The button of the placement in force stays pressed. Not an exclusive button group, which
    // would take the row as one stop of the Tab key.
    for (int i = 0; i < buttons.size(); ++i) {
        QObject::connect(buttons[i], &QPushButton::clicked, tip, [tip, buttons, i] {
            tip->setTailPlacement(balloon::placementButtons[i].placement);
            for (QPushButton *button : buttons)
                button->setChecked(button == buttons[i]);
        });
    }
    return buttons;
}

} // namespace caption
