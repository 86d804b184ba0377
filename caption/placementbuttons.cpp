#include "caption/placementbuttons.h"

#include "caption/balloontip.h"

#include <QPushButton>

namespace caption {

QList<QPushButton *> createPlacementButtons(QWidget *parent, BalloonTip *balloon)
{
    struct Placement
    {
        const char *name;
        const char *caption;
        int left;
        int value;
    };
    // Left to right; the caption names the edge first, then the end of that edge.
    static const Placement placements[] = {
        { "按钮5", "上左", 16, 0 },   { "按钮6", "下左", 56, 9 },    { "按钮8", "上右", 96, 2 },
        { "按钮7", "左上", 136, 3 },  { "按钮12", "下右", 176, 11 }, { "按钮11", "左下", 216, 5 },
        { "按钮10", "右上", 256, 6 }, { "按钮9", "右下", 296, 8 },
    };
    // The button of the placement in force stays pressed. Not an exclusive button group, which
    // would take the row as one stop of the Tab key.
    QList<QPushButton *> buttons;
    for (const Placement &p : placements) {
        auto *button = new QPushButton(QString::fromUtf8(p.caption), parent);
        button->setObjectName(QString::fromUtf8(p.name));
        button->setGeometry(p.left, 165, 40, 24);
        button->setCheckable(true);
        button->setChecked(p.value == balloon->tailPlacement());
        buttons << button;
    }
    for (int i = 0; i < buttons.size(); ++i) {
        const int value = placements[i].value;
        QObject::connect(buttons[i], &QPushButton::clicked, balloon, [balloon, value, buttons, i] {
            balloon->setTailPlacement(value);
            for (QPushButton *button : buttons)
                button->setChecked(button == buttons[i]);
        });
    }
    return buttons;
}

} // namespace caption
