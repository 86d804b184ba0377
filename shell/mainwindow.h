#pragma once

#include <QWidget>

class QPushButton;

namespace caption {
class BalloonTip;
class CaptionComposer;
class CompositePicture;
} // namespace caption

namespace shell {

// The editor's one window: lays out the controls and wires them to the parts that do the work.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr QSize ClientSize { 352, 416 };

    explicit MainWindow(caption::CompositePicture &composite, QWidget *parent = nullptr);
    ~MainWindow() override;

private:
    QPushButton *addButton(const char *name, const QString &caption, const QRect &rect,
                           QWidget *parent);

    caption::BalloonTip *m_balloon;
    caption::CaptionComposer *m_composer;
};

} // namespace shell
