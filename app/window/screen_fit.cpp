#include "app/window/screen_fit.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

class ScrolledPage::Holder : public QWidget {
  public:
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint().expandedTo(least); }
    QSize least;
};

ScrolledPage::ScrolledPage(QWidget* frame) : holder_(new Holder) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    auto* layout = new QVBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    setWidget(holder_);
}

void ScrolledPage::SetLeastSize(const QSize& least) {
    holder_->least = least;
    holder_->updateGeometry();
}

ScreenFit::ScreenFit(QMainWindow* window, QTabWidget* pages, std::vector<ScrolledPage*> scrolled, QSize least,
                     QSize start)
    : QObject(window), window_(window), pages_(pages), scrolled_(std::move(scrolled)), least_(least) {
    window_->resize(start);
    Fit(true);
    window_->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::Show:
            SizePages();
            Fit(!frameKnown_);
            break;
        case QEvent::Move:
        case QEvent::Resize:
            if (!frameKnown_ && window_->isVisible()) {
                frameKnown_ = window_->frameGeometry() != window_->geometry();
                Fit(true);
            }
            break;
        default:
            break;
    }
    return false;
}

void ScreenFit::Fit(bool centre) {
    const QScreen* screen = window_->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window_->frameGeometry();
    const QRect inner = window_->geometry();
    const QSize decoration(frame.width() - inner.width(), frame.height() - inner.height());
    const QSize room = (area.size() - decoration).expandedTo(QSize(1, 1));

    const QSize least = least_.boundedTo(room);
    window_->setMinimumSize(least);
    const QSize size = window_->size().boundedTo(room).expandedTo(least);
    if (size != window_->size()) window_->resize(size);

    const QSize whole = size + decoration;
    QPoint at = centre ? area.center() - QPoint(whole.width() / 2, whole.height() / 2) : frame.topLeft();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - whole.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - whole.height())));
    // A top-level window's position is that of its frame.
    if (at != frame.topLeft()) window_->move(at);
}

// A page is as large at least as it is in a window of the least size: what the window takes
// around the pages (menu, tabs, status bar) is what it takes at any size.
void ScreenFit::SizePages() {
    if (pagesSized_ || pages_->currentWidget() == nullptr) return;
    pagesSized_ = true;
    // Less the room of a scroll bar, so that a page that scrolls one way needs no bar the other way.
    const int bar = window_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize around = window_->size() - pages_->currentWidget()->size() + QSize(bar, bar);
    for (ScrolledPage* page : scrolled_) page->SetLeastSize((least_ - around).expandedTo(QSize(0, 0)));
}
