#pragma once

#include <QWidget>

class kvLabel;

// The buttons in the last column of a voicemail message row: play, delete and keep, side by
// side. The play and delete buttons hold their message's address in their tool tip.
class pAction : public QWidget {
    Q_OBJECT
public:
    explicit pAction(QWidget* parent = nullptr);

    kvLabel* playButton() const { return play; }
    kvLabel* deleteButton() const { return remove; }
    kvLabel* keepButton() const { return keep; }

private:
    kvLabel* play;
    kvLabel* remove;
    kvLabel* keep;
};
