#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// One feature of the home screen: a large icon button with its label under it. The button
// takes the keyboard; a click on either, or Space/Return on the button, activates the tile.
// A corner widget (the badge) may sit over the icon's top right corner.
class MenuTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIconSize = 72;
    static constexpr int kWidth = 136;

    MenuTile(const QString& name, const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    QToolButton* icon() const { return icon_; }
    QLabel* label() const { return label_; }
    void setCornerWidget(QWidget* widget);
    // Places the corner widget again (after its size changed).
    void placeCorner();

signals:
    void activated();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* icon_ = nullptr;
    QLabel* label_ = nullptr;
    QWidget* corner_ = nullptr;
};
