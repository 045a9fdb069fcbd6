#include "app/archive/frame_archive.h"

#include <QColor>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "app/controls/control_rules.h"
#include "app/controls/grid_lines.h"
#include "app/controls/tool_chart.h"
#include "app/model/archive_texts.h"
#include "app/model/pressure_units.h"
#include "platform/class_library/components.h"
#include "platform/class_library/utf8_literal.h"

namespace {

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* hint) {
    auto* button = new QPushButton(U(caption), parent);
    button->setObjectName(name);
    if (hint) button->setToolTip(U(hint));
    return button;
}

// The low four bits of a record's units byte; the codes that name no unit show "--".
constexpr int kUnitCodes = 16;

// What the cells of a column can hold.
enum class Cells { RowNumber, DateTime, Value, Units, SensorNumber };

struct Column {
    const char* caption;
    int width;  // in the font the form was drawn with
    Cells cells;
};

const Column kColumns[] = {
    {"№", 40, Cells::RowNumber},          {"  Дата/время", 120, Cells::DateTime},
    {"Т в.с., °С", 80, Cells::Value},     {"Единицы", 80, Cells::Units},
    {"P  эт.", 60, Cells::Value},         {"P изм. 1", 71, Cells::Value},
    {"Погр.1, % ", 88, Cells::Value},     {"Зав.№ 1", 80, Cells::SensorNumber},
    {"P изм. 2", 72, Cells::Value},       {"Погр.2, % ", 88, Cells::Value},
    {"Зав.№ 2", 80, Cells::SensorNumber}, {"P изм. 3", 72, Cells::Value},
    {"Погр.3, % ", 90, Cells::Value},     {"Зав.№ 3", 80, Cells::SensorNumber},
    {"P изм. 4", 75, Cells::Value},       {"Погр.4, % ", 90, Cells::Value},
    {"Зав.№ 4", 80, Cells::SensorNumber},
};

// The width a cell of the table needs to show the text whole, as the table's items measure it.
int CellWidth(const QTreeWidget* table, const QString& text) {
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.widget = table;
    option.font = table->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.text = text;
    return table->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), table).width() +
           kGridLineWidth;
}

// The digit the table's font draws widest, so that a run of it is as wide as any number of that
// many digits.
QString WidestDigits(const QTreeWidget* table, int count) {
    const QFontMetrics metrics(table->font());
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return QString(count, widest);
}

// The widest texts the cells of a column can show, from the row builder's formats. A blank
// record shows "------" in every column after the first.
QStringList WidestTexts(const QTreeWidget* table, Cells cells) {
    const auto digits = [table](int count) { return WidestDigits(table, count); };
    const QString blank = QStringLiteral("------");
    switch (cells) {
        case Cells::RowNumber:
            // The 512 rows of one reading; FitRowNumbers widens the column for more.
            return {digits(3)};
        case Cells::DateTime: {
            // "%d/%d/20%02d  %d:%d:%d" of six bytes.
            const QString byte = digits(3);
            return {byte + '/' + byte + "/20" + byte + "  " + byte + ':' + byte + ':' + byte, blank};
        }
        case Cells::Value: {
            // "%.4f" cut to nine characters: nine digits, or eight with a sign or a point, or seven
            // with both; and the texts of the values that are no numbers.
            QStringList texts{digits(9), '-' + digits(8), digits(8) + '.', '-' + digits(7) + '.', blank};
            for (float odd :
                 {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
                texts << ArchiveValueText(odd);
            return texts;
        }
        case Cells::Units: {
            QStringList texts{blank};
            for (int code = 0; code < kUnitCodes; ++code) texts << InstrumentUnitText(code);
            return texts;
        }
        case Cells::SensorNumber:
            // "%07d" of three bytes: at most 16777215.
            return {digits(8), blank};
    }
    return {};
}

// The form's widths, all scaled by the one factor that makes every caption fit in the table's
// own font, and widened where a column's widest cell needs more; never narrower than the form's.
void SetColumnWidths(QTreeWidget* table) {
    double scale = 1.0;
    for (int i = 0; i < table->columnCount(); ++i)
        scale = std::max(scale, static_cast<double>(table->header()->sectionSizeHint(i)) / kColumns[i].width);
    for (int i = 0; i < table->columnCount(); ++i) {
        int width = static_cast<int>(std::ceil(kColumns[i].width * scale));
        for (const QString& text : WidestTexts(table, kColumns[i].cells))
            width = std::max(width, CellWidth(table, text));
        table->setColumnWidth(i, width);
    }
}

void BuildTable(QTreeWidget* table) {
    table->setColumnCount(static_cast<int>(std::size(kColumns)));
    QStringList captions;
    for (const Column& column : kColumns) captions << U(column.caption);
    table->setHeaderLabels(captions);
    table->header()->setSectionsClickable(false);
    table->header()->setSectionsMovable(false);
    table->setRootIsDecorated(false);
    table->setItemsExpandable(false);
    table->setUniformRowHeights(true);
    table->setAllColumnsShowFocus(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setDragEnabled(false);
    // Grid lines between the cells, as a report-style list view draws them; a selection stays
    // marked when the window is not the active one.
    ShowGridLines(table, QColor(0xd0, 0xd0, 0xd0));
    QFont font = table->font();
    font.setBold(true);
    table->setFont(font);
    SetColumnWidths(table);
}

}  // namespace

TFrameArchiv::TFrameArchiv(QWidget* parent) : QWidget(parent) {
    setObjectName("FrameArchiv1");
    platform::MarkAsOwner(this);

    ReadArchive = Button(this, "ReadArchive", "   Считать архив", nullptr);
    StopArchiveReading =
        Button(this, "StopArchiveReading", "   Остановить", "Остановить считывание архива из прибора");
    StopArchiveReading->hide();
    ClearArchive = Button(this, "ClearArchive", "   Очистить архив", "произвести очистку архива в приборе");
    StopArchiveClearing = Button(this, "StopArchiveClearing", "   Остановить", "Остановить очистку архива");
    StopArchiveClearing->hide();
    ArchiveProcess = new QProgressBar(this);
    ArchiveProcess->setObjectName("ArchiveProcess");
    ArchiveProcess->setRange(0, 511);
    ArchiveProcess->hide();
    MakeGraph = Button(this, "MakeGraph", "   Построить график", nullptr);
    ExcelArchive =
        Button(this, "ExcelArchive", "   Перенести в Excel", "Перенести архив из таблицы в Microsoft® Excel");
    ListViewArchiv1 = new QTreeWidget(this);
    ListViewArchiv1->setObjectName("ListViewArchiv1");
    BuildTable(ListViewArchiv1);
    ListViewArchiv1->viewport()->installEventFilter(this);
    lbMsg = new QListWidget(this);
    lbMsg->setObjectName("lbMsg");
    lbMsg->addItems(
        {U("Продолжить чтение с записи "), U("Все данные архива будут уничтожены!    Продолжить ?")});
    lbMsg->hide();
    UnitStr = new QListWidget(this);
    UnitStr->setObjectName("UnitStr");
    for (int code = 0; code < kUnitCodes; ++code) {
        const QString unit = InstrumentUnitText(code);
        UnitStr->addItem(unit.isEmpty() ? QStringLiteral("--") : unit);
    }
    UnitStr->hide();
    BuildCharts();

    // Each "Остановить" stands where the button it stops stands; the two take turns.
    auto* readCell = new QGridLayout;
    readCell->addWidget(ReadArchive, 0, 0);
    readCell->addWidget(StopArchiveReading, 0, 0);
    auto* clearCell = new QGridLayout;
    clearCell->addWidget(ClearArchive, 0, 0);
    clearCell->addWidget(StopArchiveClearing, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(ReadArchive), static_cast<QWidget*>(StopArchiveReading),
                       static_cast<QWidget*>(ClearArchive), static_cast<QWidget*>(StopArchiveClearing)})
        KeepPlaceWhenHidden(w);
    auto* buttons = new QHBoxLayout;
    buttons->addLayout(readCell);
    buttons->addLayout(clearCell);
    buttons->addWidget(MakeGraph);
    buttons->addWidget(ExcelArchive);
    buttons->addWidget(ArchiveProcess);
    buttons->addStretch();
    auto* charts = new QSplitter(Qt::Horizontal);
    charts->addWidget(ArchiveGraph);
    charts->addWidget(FaultGraph);
    auto* tableAndCharts = new QSplitter(Qt::Vertical);
    tableAndCharts->addWidget(ListViewArchiv1);
    tableAndCharts->addWidget(charts);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(tableAndCharts, 1);

    connect(ReadArchive, &QPushButton::clicked, this, [this] { ReadArchiveClick(ReadArchive); });
    connect(ClearArchive, &QPushButton::clicked, this, [this] { ClearArchiveClick(ClearArchive); });
    connect(StopArchiveReading, &QPushButton::clicked, this,
            [this] { StopArchiveReadingClick(StopArchiveReading); });
    connect(StopArchiveClearing, &QPushButton::clicked, this,
            [this] { StopArchiveClearingClick(StopArchiveClearing); });
    connect(MakeGraph, &QPushButton::clicked, this, [this] { MakeGraphClick(); });
    connect(ExcelArchive, &QPushButton::clicked, this, [this] { ExcelArchiveClick(); });
}

void TFrameArchiv::FitRowNumbers() {
    const int digits = static_cast<int>(QString::number(ListViewArchiv1->topLevelItemCount()).size());
    if (digits <= rowDigitsFitted_) return;
    rowDigitsFitted_ = digits;
    ListViewArchiv1->setColumnWidth(
        0, std::max(ListViewArchiv1->columnWidth(0),
                    CellWidth(ListViewArchiv1, WidestDigits(ListViewArchiv1, digits))));
}
