#pragma once

#include <QObject>
#include <QScrollArea>
#include <QSize>
#include <vector>

class QMainWindow;
class QTabWidget;

// A page of the main window: the frame fills it, and what does not fit scrolls. The frame is
// never made smaller than its controls need (their text stays readable) nor than the page is in
// a window of the least size, so a screen smaller than that scrolls the page instead of
// squeezing it.
class ScrolledPage : public QScrollArea {
    Q_OBJECT
  public:
    explicit ScrolledPage(QWidget* frame);
    // The least size of the page's content.
    void SetLeastSize(const QSize& least);

  private:
    class Holder;
    Holder* holder_;
};

// Keeps a top-level window, its frame and title bar included, inside its screen's available
// area: its least size is `least` wherever that area allows it, else the area itself, and it
// opens at its start size, at most the area, centred in it. The window manager tells the frame
// only once the window is shown, so the fitting is done again at each move and resize until the
// frame is known, and then once more; later the user's moves are the user's.
class ScreenFit : public QObject {
    Q_OBJECT
  public:
    ScreenFit(QMainWindow* window, QTabWidget* pages, std::vector<ScrolledPage*> scrolled, QSize least,
              QSize start);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Fit(bool centre);
    void SizePages();

    QMainWindow* window_;
    QTabWidget* pages_;
    std::vector<ScrolledPage*> scrolled_;
    QSize least_;
    bool frameKnown_ = false;
    bool pagesSized_ = false;
};
