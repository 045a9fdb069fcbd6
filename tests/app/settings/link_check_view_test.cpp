// What the settings page shows after a link check to an instrument that answers block reads in
// short blocks: every field holds what this instrument holds, or is empty.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "app/settings/frame_settings.h"
#include "link/exchange_state.h"
#include "link/find_device_frame.h"
#include "platform/class_library/utf8_literal.h"
#include "tests/app/simulator_window_fixture.h"
#include "tests/support/printers.h"

namespace {

class LinkCheckView : public WindowOnSimulator {
  protected:
    void SetUp() override {
        WindowOnSimulator::SetUp();
        page = window->FrameZKV_Settings1;
    }

    // The connection page checks the link to the simulated instrument to its end.
    void checkLink() {
        TFrameFindDevice* connection = window->FrameFindDevice;
        connection->ListView1->clear();
        auto* row = new QTreeWidgetItem(connection->ListView1);
        row->setText(1, "COM1");
        row->setText(2, "1");
        connection->ListView1->setCurrentItem(row);
        connection->CheckLinkClick(connection->CheckLink);
        ASSERT_EQ(WorkState, WorkLinkCheck);
        for (int step = 0; step < 200 && WorkState == WorkLinkCheck; ++step) {
            if (TimeoutTicks < 0) {
                window->TimerRSTimeoutTimer();
                continue;
            }
            ASSERT_TRUE(pumpUntil([] { return TimeoutTicks < 0 || WorkState != WorkLinkCheck; }));
        }
        ASSERT_EQ(WorkState, WorkIdle);
        ASSERT_TRUE(LinkUp);
    }

    void putSettings(const TDeviceSettings& record) {
        const auto bytes = SettingsBytes(record);
        instrument.setBlock(2, 16, {bytes.begin(), bytes.end()});
    }

    // The controls of the fields that lie in the record's bytes from 5 on, by name, with what
    // they show: an item index as a number, or a text.
    std::vector<std::pair<std::string, QString>> shown() const {
        const auto index = [](const QComboBox* combo) { return QString::number(combo->currentIndex()); };
        return {
            {"cfgU_24_36_V", index(page->cfgU_24_36_V)},
            {"cfgRelayTest", index(page->cfgRelayTest)},
            {"cfgZummer", index(page->cfgZummer)},
            {"cfgAutoOff", index(page->cfgAutoOff)},
            {"cfgEtlPDunit", index(page->cfgEtlPDunit)},
            {"cfgDevPDunits", index(page->cfgDevPDunits)},
            {"cfg_I_range", index(page->cfg_I_range)},
            {"cfgHiP", page->cfgHiP->text()},
            {"cfgLoP", page->cfgLoP->text()},
            {"ebHiEtl", page->ebHiEtl->text()},
            {"ebLowEtl", page->ebLowEtl->text()},
            {"cfgNo_1", page->cfgNo_1->text()},
        };
    }

    TFrameZKV_Settings* page = nullptr;
};

// One instrument's record: every field differs from the page's defaults and from the other's.
TDeviceSettings FirstInstrument() {
    TDeviceSettings record = DefaultDeviceSettings();
    record.Averaging = 4;
    record.Digits = 3;
    record.SupplyVoltage = 0;
    record.RelayTest = 1;
    record.Buzzer = 1;
    record.AutoOff = 0;
    record.RefUnit = 7;
    record.SensorUnit = 11;
    record.CurrentRange = 0;
    record.SensorHiP = 400.0f;
    record.SensorLoP = -1.25f;
    record.RefHi = 1600.0f;
    record.RefLo = 2.5f;
    record.SensorNo[0] = 1111111;
    return record;
}

TDeviceSettings SecondInstrument() {
    TDeviceSettings record = DefaultDeviceSettings();
    record.Averaging = 9;
    record.Digits = 1;
    record.SupplyVoltage = 1;
    record.RelayTest = 0;
    record.Buzzer = 0;
    record.AutoOff = 1;
    record.RefUnit = 6;
    record.SensorUnit = 8;
    record.CurrentRange = 1;
    record.SensorHiP = 600.0f;
    record.SensorLoP = -7.5f;
    record.RefHi = 2500.0f;
    record.RefLo = 1.0f;
    record.SensorNo[0] = 2222222;
    return record;
}

TEST_F(LinkCheckView, EveryFieldAfterALinkCheckIsThisInstrumentsOrEmpty) {
    const QString empty;
    const struct {
        const char* name;
        bool afterFirst;  // a link check to the first instrument came before, in whole blocks
        std::size_t block;
        bool type43;  // the reference reports its own range: the two reference limits show it
        std::vector<std::pair<std::string, QString>> expected;
    } cases[] = {
        {"blocks of 8",
         false,
         8,
         false,
         {{"cfgU_24_36_V", "1"},
          {"cfgRelayTest", "0"},
          {"cfgZummer", "0"},
          {"cfgAutoOff", "-1"},
          {"cfgEtlPDunit", "-1"},
          {"cfgDevPDunits", "-1"},
          {"cfg_I_range", "-1"},
          {"cfgHiP", empty},
          {"cfgLoP", empty},
          {"ebHiEtl", empty},
          {"ebLowEtl", empty},
          {"cfgNo_1", empty}}},
        {"blocks of 8 after another instrument",
         true,
         8,
         false,
         {{"cfgU_24_36_V", "1"},
          {"cfgRelayTest", "0"},
          {"cfgZummer", "0"},
          {"cfgAutoOff", "-1"},
          {"cfgEtlPDunit", "-1"},
          {"cfgDevPDunits", "-1"},
          {"cfg_I_range", "-1"},
          {"cfgHiP", empty},
          {"cfgLoP", empty},
          {"ebHiEtl", empty},
          {"ebLowEtl", empty},
          {"cfgNo_1", empty}}},
        {"blocks of 20 after another instrument",
         true,
         20,
         false,
         {{"cfgU_24_36_V", "1"},
          {"cfgRelayTest", "0"},
          {"cfgZummer", "0"},
          {"cfgAutoOff", "1"},
          {"cfgEtlPDunit", "0"},
          {"cfgDevPDunits", "3"},
          {"cfg_I_range", "1"},
          {"cfgHiP", "600.0000"},
          {"cfgLoP", empty},
          {"ebHiEtl", empty},
          {"ebLowEtl", empty},
          {"cfgNo_1", empty}}},
        {"blocks of 8, a type 43 reference",
         true,
         8,
         true,
         {{"cfgU_24_36_V", "1"},
          {"cfgRelayTest", "0"},
          {"cfgZummer", "0"},
          {"cfgAutoOff", "-1"},
          {"cfgEtlPDunit", "-1"},
          {"cfgDevPDunits", "-1"},
          {"cfg_I_range", "-1"},
          {"cfgHiP", empty},
          {"cfgLoP", empty},
          {"ebHiEtl", "1000.000000"},
          {"ebLowEtl", "0.000000"},
          {"cfgNo_1", empty}}},
        {"whole blocks after another instrument",
         true,
         32,
         false,
         {{"cfgU_24_36_V", "1"},
          {"cfgRelayTest", "0"},
          {"cfgZummer", "0"},
          {"cfgAutoOff", "1"},
          {"cfgEtlPDunit", "0"},
          {"cfgDevPDunits", "3"},
          {"cfg_I_range", "1"},
          {"cfgHiP", "600.0000"},
          {"cfgLoP", "-7.5000"},
          {"ebHiEtl", "2500.0000"},
          {"ebLowEtl", "1.0000"},
          {"cfgNo_1", empty}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        start();
        page = window->FrameZKV_Settings1;
        if (c.afterFirst) {
            putSettings(FirstInstrument());
            instrument.setByte(0, 259, 7);
            instrument.setBlockLimit(32);
            checkLink();
            ASSERT_EQ(page->cfgLoP->text(), "-1.2500") << "the first instrument's record is shown";
        }
        putSettings(SecondInstrument());
        instrument.setByte(0, 259, c.type43 ? 43 : 7);
        instrument.setBlockLimit(c.block);
        instrument.clearRequests();
        checkLink();
        std::vector<std::string> order = {"1;11;1;0;1;1;", "1;10;16;2;4;", "1;10;259;0;1;"};
        if (c.type43) order.insert(order.end(), {"1;10;262;0;1;", "1;10;266;0;3;", "1;10;270;0;3;"});
        order.push_back("1;10;30;3;2;");
        EXPECT_EQ(instrument.requests(), order) << "the link check's own requests, whatever the blocks";
        EXPECT_EQ(shown(), c.expected);
        EXPECT_EQ(page->cfgApprox->value(), 9);
        EXPECT_EQ(page->cfgDigits->value(), 1);
        EXPECT_EQ(page->FRxStage, 0);
    }
}

// A type 43 reference reports its own unit; one it cannot name shows no unit, not the last one's.
TEST_F(LinkCheckView, AReferenceUnitThatCannotBeReadShowsNoUnit) {
    putSettings(SecondInstrument());
    instrument.setByte(0, 259, 43);
    const struct {
        int code;
        int index;
    } cases[] = {{7, 2}, {13, -1}, {8, 3}, {4, -1}};
    instrument.setByte(0, 262, 12);
    checkLink();
    ASSERT_EQ(page->cfgEtlPD_30_unit->currentIndex(), 7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        instrument.setByte(0, 262, static_cast<std::uint8_t>(c.code));
        checkLink();
        EXPECT_FALSE(page->cfgEtlPD_30_unit->isHidden());
        EXPECT_EQ(page->cfgEtlPD_30_unit->currentIndex(), c.index);
    }
}

// A link check that reaches no instrument, or one that does not send its settings, leaves nothing
// of the instrument checked before on the page, and a write then sends nothing of it.
TEST_F(LinkCheckView, AFailedLinkCheckLeavesNothingOfTheInstrumentBefore) {
    const struct {
        const char* name;
        int answered;  // answers the instrument gives before it falls silent
    } cases[] = {{"no answer to the opening write", 0}, {"no answer to the settings read", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window.reset();
        start();
        page = window->FrameZKV_Settings1;
        putSettings(FirstInstrument());
        instrument.setByte(0, 259, 7);
        checkLink();
        ASSERT_EQ(page->ebHiEtl->text(), "1600.0000");

        putSettings(SecondInstrument());
        const std::vector<std::uint8_t> second = instrument.blockAt(2, 16, 48);
        for (int i = 0; i < c.answered; ++i) instrument.pushFault(sim::Fault::Delay(0));
        instrument.pushFault(sim::Fault::Mute());
        dialogs.shown.clear();
        const std::size_t before = instrument.requests().size();
        TFrameFindDevice* connection = window->FrameFindDevice;
        connection->CheckLinkClick(connection->CheckLink);
        ASSERT_TRUE(pumpUntil([&] { return instrument.requests().size() == before + c.answered + 1; }));
        countdown(AnswerTimeoutTicks + 1);
        ASSERT_EQ(WorkState, WorkIdle);
        EXPECT_EQ(dialogs.texts().back(), QString::fromUtf8("Нет связи с устройством!"));
        for (const auto& [control, text] : shown())
            EXPECT_TRUE(text == "-1" || text.isEmpty()) << control << " shows " << text.toStdString();

        dialogs.shown.clear();
        page->WriteConf->click();
        ASSERT_TRUE(pumpUntil([] { return TimeoutTicks < 0; }));
        EXPECT_TRUE(dialogs.shown.empty());
        EXPECT_EQ(instrument.blockAt(2, 16, 48), second) << "nothing of the first instrument is written";
    }
}

// What the page leaves empty the user may type; a write then sends that and keeps the rest the
// instrument holds.
TEST_F(LinkCheckView, AFieldLeftEmptyIsWrittenOnlyWhenTheUserFillsIt) {
    putSettings(FirstInstrument());
    instrument.setByte(0, 259, 7);
    checkLink();
    putSettings(SecondInstrument());
    instrument.setBlockLimit(20);
    checkLink();
    ASSERT_EQ(page->ebHiEtl->text(), "");
    page->ebHiEtl->setText("3000");
    dialogs.shown.clear();
    page->WriteConf->click();
    ASSERT_TRUE(pumpUntil([] { return TimeoutTicks < 0; }));
    EXPECT_TRUE(dialogs.shown.empty());
    TDeviceSettings expected = SecondInstrument();
    expected.RefHi = 3000.0f;
    const auto bytes = SettingsBytes(expected);
    EXPECT_EQ(instrument.blockAt(2, 16, 48), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(page->cfgLoP->text(), "-7.5000") << "shown once the write has read it";
    EXPECT_EQ(page->ebLowEtl->text(), "1.0000");
}

// The instrument's own factory number read before a link check is the earlier instrument's: the
// check empties it, so a write after it sends only a number read from this one or typed.
TEST_F(LinkCheckView, AFactoryNumberReadBeforeALinkCheckIsNeitherShownNorWritten) {
    checkLink();
    instrument.setWord(3, 30, 11111);
    page->BitBtn1->click();
    ASSERT_TRUE(pumpUntil([] { return TimeoutTicks < 0; }));
    ASSERT_EQ(page->ebZavNo->text(), "11111");

    instrument.setWord(3, 30, 22222);
    checkLink();
    EXPECT_EQ(page->ebZavNo->text(), "");
    dialogs.shown.clear();
    const std::size_t before = instrument.requests().size();
    page->BtnSetZavNo->click();
    pumpUntil([] { return TimeoutTicks < 0; });
    EXPECT_EQ(instrument.requests().size(), before) << "nothing is sent";
    EXPECT_EQ(instrument.wordAt(3, 30), 22222);
    EXPECT_EQ(dialogs.texts(), std::vector<QString>{U("Невозможно выполнить операцию")});

    // Read from this instrument, or typed, it is written.
    page->BitBtn1->click();
    ASSERT_TRUE(pumpUntil([] { return TimeoutTicks < 0; }));
    EXPECT_EQ(page->ebZavNo->text(), "22222");
    page->ebZavNo->setText("333");
    page->BtnSetZavNo->click();
    ASSERT_TRUE(pumpUntil([] { return TimeoutTicks < 0; }));
    EXPECT_EQ(instrument.wordAt(3, 30), 333);
}

}  // namespace
