#include "tests/support/selection_pixels.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QTreeWidget>

namespace testing_support {

RowPaint PaintedRow(QTreeWidget* list, int row) {
    const QImage image = list->viewport()->grab().toImage();
    const QRect rect = list->visualItemRect(list->topLevelItem(row)) & image.rect();
    // The colours are those of the active window's group: the selection should look the same
    // whether the window is the active one or not.
    const QRgb highlight = list->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    const QRgb base = list->palette().color(QPalette::Active, QPalette::Base).rgb();
    RowPaint paint;
    if (rect.isEmpty()) return paint;
    int highlighted = 0, plain = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb pixel = image.pixel(x, y) | 0xFF000000u;
            highlighted += pixel == (highlight | 0xFF000000u) ? 1 : 0;
            plain += pixel == (base | 0xFF000000u) ? 1 : 0;
        }
    }
    const double area = static_cast<double>(rect.width()) * rect.height();
    paint.highlight = highlighted / area;
    paint.base = plain / area;
    return paint;
}

bool MakeActive(QWidget* widget) {
    QWidget* window = widget->window();
    window->show();
    window->activateWindow();
    QApplication::processEvents();
    return window->isActiveWindow();
}

OtherActiveWindow::OtherActiveWindow() : window_(std::make_unique<QWidget>()) {
    window_->resize(200, 100);
    MakeActive(window_.get());
}

OtherActiveWindow::~OtherActiveWindow() = default;

}  // namespace testing_support
