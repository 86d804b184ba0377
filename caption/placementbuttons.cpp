#include "caption/placementbuttons.h"

#include "caption/balloontip.h"

#include <QPushButton>

namespace caption {

void createPlacementButtons(QWidget *parent, BalloonTip *balloon)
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
    for (const Placement &p : placements) {
        auto *button = new QPushButton(QString::fromUtf8(p.caption), parent);
        button->setObjectName(QString::fromUtf8(p.name));
        button->setGeometry(p.left, 165, 40, 24);
        const int value = p.value;
        QObject::connect(button, &QPushButton::clicked, balloon,
                         [balloon, value] { balloon->setTailPlacement(value); });
    }
}

} // namespace caption
