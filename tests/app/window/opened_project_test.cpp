// "Открыть проект": the set-up the page shows is the one measured, whether a set-up was applied
// before or none ever was (the first start without a settings file).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/measurement/frame_meas.h"
#include "app/model/current_row.h"
#include "app/model/record_fields.h"
#include "app/model/setup_record.h"
#include "app/setup/frame_tune.h"
#include "link/exchange_state.h"
#include "platform/class_library/utf8_literal.h"
#include "tests/app/simulator_window_fixture.h"
#include "tests/support/printers.h"

namespace {

class OpenedProject : public WindowOnSimulator {
  protected:
    void SetUp() override {
        WindowOnSimulator::SetUp();
        tune = window->FrameTune1;
        meas = window->FrameMeas1;
        instrument.setSource(1, 50.0);  // kPa
        instrument.setSource(5, 12.0);  // channel 1: half its span
    }

    // A verification of one transducer, 0 to `upper` kPa, 4-20 mA.
    void fillPage(const char* upper, const char* temperature = "20") {
        tune->Edit1->setText(temperature);
        tune->Edit2->setText("50");
        tune->Edit3->setText("750");
        tune->cbGHVunits->setCurrentIndex(1);
        tune->Edit_Kf_Fault->setText("1");
        const char* cells[] = {"УЛМ-41", "m", "s", "0", upper, "  кПа", "4 - 20 мА", "линейная", "0.5"};
        for (int column = 1; column <= 9; ++column) tune->SetCellText(1, column, U(cells[column - 1]));
        for (int row = 2; row <= 4; ++row) tune->SetCellText(row, 1, U("нет"));
    }
    std::string saveProject(const char* name) {
        const std::string path = folder.file(name);
        dialogs.answerFile(QString::fromStdString(path));
        window->N7Click();
        return path;
    }
    void openProject(const std::string& path) {
        dialogs.answerFile(QString::fromStdString(path));
        window->N4Click();
    }
    // Channel 1's pressure in kPa, as the first sweep measures it.
    float measureChannelOne() {
        meas->lv_Meas->topLevelItem(0)->setCheckState(0, Qt::Checked);
        meas->BitBtn_StartClick();
        EXPECT_TRUE(pumpUntil([] { return WorkStep == 36 || WorkState == WorkIdle; }));
        const float pressure = ReadFloat32(window->CurrentRow, MeasBlockOffset(1) + block::Pressure);
        meas->BitBtn_StopClick();
        return pressure;
    }
    std::vector<QString> messages() const {
        std::vector<QString> texts;
        for (const auto& dialog : dialogs.shown) {
            if (dialog.kind != testing_support::ShownDialog::Kind::OpenFile &&
                dialog.kind != testing_support::ShownDialog::Kind::SaveFile)
                texts.push_back(dialog.text);
        }
        return texts;
    }

    TFrameTune* tune = nullptr;
    TFrameMeas* meas = nullptr;
};

TEST_F(OpenedProject, AnOpenedProjectIsMeasuredWithoutPressingApply) {
    fillPage("200");
    const std::string wide = saveProject("wide.zkv");
    fillPage("100");
    tune->BitBtn_ApplyClick(nullptr);
    ASSERT_EQ(ChannelFloat(window->SetupRecord, 1, channel::UpperLimit), 100.0f);
    dialogs.shown.clear();

    openProject(wide);
    EXPECT_EQ(messages(), std::vector<QString>{});
    EXPECT_EQ(ChannelFloat(window->SetupRecord, 1, channel::UpperLimit), 200.0f);
    EXPECT_EQ(tune->CellText(1, 5), "200.0000") << "the page shows the applied set-up";
    EXPECT_FALSE(tune->BitBtn_Apply->isEnabled()) << "nothing is left to apply";
    EXPECT_EQ(measureChannelOne(), 100.0f) << "12 mA is half of 0...200 kPa";
    EXPECT_EQ(messages(), std::vector<QString>{});
}

TEST_F(OpenedProject, OnTheFirstStartTheOpenedProjectIsMeasuredWithItsUnits) {
    // The start found no settings file: its apply was refused, and nothing has been applied since.
    ASSERT_EQ(SetupText(window->SetupRecord, setup::RefUnits), "");
    fillPage("200");
    const std::string wide = saveProject("wide.zkv");
    dialogs.shown.clear();

    openProject(wide);
    EXPECT_EQ(SetupText(window->SetupRecord, setup::RefUnits), U("кПа"));
    EXPECT_EQ(measureChannelOne(), 100.0f);
    EXPECT_EQ(messages(), std::vector<QString>{}) << "every unit is known";
}

TEST_F(OpenedProject, AStartWithoutAnyAppliedSetupSaysWhichUnitIsMissing) {
    // The first start's apply was refused, and the user starts measuring all the same.
    meas->BitBtn_StartClick();
    EXPECT_EQ(messages(),
              std::vector<QString>{U("Не найдена единица измерения !!!\nЭталон: единица не задана")});
    meas->BitBtn_StopClick();

    fillPage("100");
    tune->SetCellText(2, 1, U("ДРК-8"));
    for (int column = 2; column <= 9; ++column) tune->SetCellText(2, column, tune->CellText(1, column));
    tune->SetCellText(2, 6, U("атм"));
    tune->BitBtn_ApplyClick(nullptr);
    dialogs.shown.clear();
    meas->BitBtn_StartClick();
    EXPECT_EQ(messages(), std::vector<QString>{U("Не найдена единица измерения !!!\nКанал 2: \"атм\"")});
    meas->BitBtn_StopClick();
}

TEST_F(OpenedProject, AProjectThatDoesNotApplySaysWhyAndLeavesApplyToTheUser) {
    fillPage("200", "70");
    const std::string hot = saveProject("hot.zkv");
    fillPage("100");
    tune->BitBtn_ApplyClick(nullptr);
    dialogs.shown.clear();

    openProject(hot);
    EXPECT_EQ(messages(), std::vector<QString>{U("Значение вне допустимого диапазона -20...60 !")});
    EXPECT_EQ(ChannelFloat(window->SetupRecord, 1, channel::UpperLimit), 100.0f) << "the record keeps its set-up";
    EXPECT_EQ(tune->Edit1->text(), "70") << "the page shows the project";
    EXPECT_TRUE(tune->BitBtn_Apply->isEnabled());
    EXPECT_TRUE(tune->BitBtn_Undo->isEnabled());
}

}  // namespace
