#include "tests/support/real_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

namespace testing_support {

RealBoxes::RealBoxes(std::function<void(QMessageBox*)> act) : act_(std::move(act)) {
    previous_ = platform::SetDialogs(nullptr);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Boxes are made on the stack one after the other: a new one may have the old one's
        // address, so each is marked once seen.
        if (!box || box->property("seen").toBool()) return;
        box->setProperty("seen", true);
        shown << box->windowTitle() + ": " + box->text();
        icons.push_back(box->icon());
        act_(box);
    });
    timer_.start(5);
}

RealBoxes::~RealBoxes() {
    timer_.stop();
    platform::SetDialogs(previous_);
}

void RealBoxes::Click(QMessageBox* box, QMessageBox::ButtonRole role) {
    for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == role) {
            QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
            return;
        }
    }
    ADD_FAILURE() << "no button of role " << role << " on " << box->text().toStdString();
    QMetaObject::invokeMethod(box, &QWidget::close, Qt::QueuedConnection);
}

void RealBoxes::PressEnter(QMessageBox* box) {
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
}

}  // namespace testing_support
