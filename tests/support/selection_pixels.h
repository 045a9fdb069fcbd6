#pragma once

#include <QWidget>
#include <memory>

class QTreeWidget;

namespace testing_support {

// How one row of a list looks in a real paint of its viewport (QWidget::grab): the share of the
// row's pixels drawn in the selection colour of the list's palette, and the share in its base.
struct RowPaint {
    double highlight = 0;
    double base = 0;
};
RowPaint PaintedRow(QTreeWidget* list, int row);

// A top-level window of its own, shown and made the active one while it lives, so that the
// window of the list under test is an inactive one.
class OtherActiveWindow {
  public:
    OtherActiveWindow();
    ~OtherActiveWindow();
    OtherActiveWindow(const OtherActiveWindow&) = delete;
    OtherActiveWindow& operator=(const OtherActiveWindow&) = delete;
    QWidget* window() const { return window_.get(); }

  private:
    std::unique_ptr<QWidget> window_;
};

// Shows the widget's window, makes it the active one and answers whether it became so.
bool MakeActive(QWidget* widget);

}  // namespace testing_support
