#pragma once

#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <vector>

#include "platform/class_library/dialogs.h"

namespace testing_support {

// Takes the program's real message boxes for as long as it lives: acts on every box that comes
// up, once, and records its caption and text. The actions are queued: a timer does not fire again
// while its own handler runs, so a box that an action opened inside it would never be seen.
class RealBoxes {
  public:
    explicit RealBoxes(std::function<void(QMessageBox*)> act);
    ~RealBoxes();
    RealBoxes(const RealBoxes&) = delete;
    RealBoxes& operator=(const RealBoxes&) = delete;

    // Clicks the box's button of that role; a box without one fails the test and is closed.
    static void Click(QMessageBox* box, QMessageBox::ButtonRole role);
    // The user presses Enter: the box's default button answers.
    static void PressEnter(QMessageBox* box);

    QStringList shown;
    std::vector<QMessageBox::Icon> icons;

  private:
    std::function<void(QMessageBox*)> act_;
    QTimer timer_;
    platform::Dialogs* previous_ = nullptr;
};

}  // namespace testing_support
