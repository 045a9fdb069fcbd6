#include "app/controls/grid_lines.h"

#include <QColor>
#include <QPainter>
#include <QPalette>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace {

class GridLineDelegate : public QStyledItemDelegate {
  public:
    GridLineDelegate(const QColor& colour, QObject* parent) : QStyledItemDelegate(parent), colour_(colour) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem cell = option;
        cell.rect.adjust(0, 0, -kGridLineWidth, -kGridLineWidth);
        QStyledItemDelegate::paint(painter, cell, index);
        painter->save();
        painter->setPen(colour_);
        const QRect& r = option.rect;
        painter->drawLine(r.topRight(), r.bottomRight());
        painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return QStyledItemDelegate::sizeHint(option, index) + QSize(kGridLineWidth, kGridLineWidth);
    }

  private:
    QColor colour_;
};

}  // namespace

void ShowGridLines(QTreeView* view, const QColor& lineColour) {
    view->setItemDelegate(new GridLineDelegate(lineColour, view));
    QPalette palette = view->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
}
