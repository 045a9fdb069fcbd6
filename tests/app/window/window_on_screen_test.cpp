// The main window on a real screen, under a window manager that frames it with a title bar
// (on_screen_test.sh starts an X server of the test's size and the window manager).
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>

#include "app/controls/frame_graph.h"
#include "app/measurement/frame_meas.h"
#include "app/settings/frame_settings.h"
#include "platform/class_library/utf8_literal.h"
#include "tests/app/window_fixture.h"

namespace {

constexpr int kWindowManagerMs = 10000;

QString Describe(const QRect& r) {
    return QString("%1 x %2 at (%3, %4)").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

class WindowOnScreen : public WindowTest {
  protected:
    QRect Area() const { return window->screen()->availableGeometry(); }
    // The window manager has framed the window and the window, title bar included, lies inside
    // the available area; it has the given time to get there.
    bool FramedInside(int ms) {
        return QTest::qWaitFor(
            [&] {
                return window->frameGeometry() != window->geometry() &&
                       Area().contains(window->frameGeometry());
            },
            ms);
    }
    // What the screen shows, for a person to look at, where ZKV_SCREENSHOT names a file.
    void KeepScreenshot(const char* suffix) {
        const char* path = std::getenv("ZKV_SCREENSHOT");
        if (path == nullptr || *path == 0) return;
        QApplication::processEvents();
        window->screen()->grabWindow(0).save(QString::fromUtf8(path) + suffix + ".png");
    }
};

TEST_F(WindowOnScreen, OpensWhollyInsideTheAvailableAreaAtTheLeastSizeOrMore) {
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWindowManagerMs));
    EXPECT_TRUE(FramedInside(kWindowManagerMs)) << "frame " << Describe(window->frameGeometry()).toStdString()
                                                << ", available area " << Describe(Area()).toStdString();
    KeepScreenshot("-open");

    const QSize decoration = window->frameGeometry().size() - window->geometry().size();
    EXPECT_GT(decoration.height(), 0) << "a title bar";
    const QSize room = Area().size() - decoration;
    EXPECT_EQ(window->minimumSize(), QSize(1223, 412).boundedTo(room));
    EXPECT_GE(window->width(), std::min(1223, room.width()));
    EXPECT_GE(window->height(), std::min(412, room.height()));
}

// At the least size the settings page's controls keep the height their text needs (the page
// scrolls) and the measurement graph's labels and its time axis's title are whole.
TEST_F(WindowOnScreen, AtTheLeastSizeControlsAndGraphLabelsStayWhole) {
    start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kWindowManagerMs));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return window->frameGeometry() != window->geometry(); }, kWindowManagerMs));
    const QSize least = window->minimumSize();
    window->resize(least);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == least; }, kWindowManagerMs))
        << window->width() << " x " << window->height();

    window->Pages->setCurrentIndex(5);
    QApplication::processEvents();
    KeepScreenshot("-settings");
    int controls = 0;
    for (QWidget* control : window->FrameZKV_Settings1->findChildren<QWidget*>()) {
        if (!control->isVisible()) continue;
        if (!qobject_cast<QSpinBox*>(control) && !qobject_cast<QComboBox*>(control) &&
            !qobject_cast<QDateTimeEdit*>(control) && !qobject_cast<QLineEdit*>(control))
            continue;
        if (qobject_cast<QLineEdit*>(control) && control->parentWidget() &&
            (qobject_cast<QAbstractSpinBox*>(control->parentWidget()) ||
             qobject_cast<QComboBox*>(control->parentWidget())))
            continue;  // the edit inside a spin box or a combo
        ++controls;
        EXPECT_GE(control->height(), control->minimumSizeHint().height())
            << control->objectName().toStdString() << " is squashed";
    }
    EXPECT_GE(controls, 10);

    window->Pages->setCurrentIndex(2);
    QApplication::processEvents();
    KeepScreenshot("-measurement");
    const QGraphicsScene* scene = window->FrameMeas1->FrameGraph1->gr->scene();
    bool title = false;
    int texts = 0;
    for (const QGraphicsItem* item : scene->items()) {
        const auto* text = dynamic_cast<const QGraphicsTextItem*>(item);
        if (text == nullptr || !text->isVisible()) continue;
        ++texts;
        // The chart writes "..." for what it has no room for.
        EXPECT_FALSE(text->toPlainText().contains(QChar(0x2026)) || text->toPlainText().contains("..."))
            << text->toPlainText().toStdString();
        if (text->toPlainText() == U("время, мин.")) title = true;
    }
    EXPECT_GT(texts, 2);
    EXPECT_TRUE(title) << "the time axis's title";
}

}  // namespace
