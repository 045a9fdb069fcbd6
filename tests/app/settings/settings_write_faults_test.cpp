// The settings page's writes against the simulated instrument on the window's in-memory line, with
// time in the test's hand: the program's tick counter and the instrument's clock are one count that
// moves with every exchange, every countdown tick and every pause of the page.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/model/device_clock.h"
#include "app/settings/frame_settings.h"
#include "link/exchange_state.h"
#include "link/my_comm.h"
#include "platform/class_library/utf8_literal.h"
#include "platform/system/clock.h"
#include "sim/hosts.h"
#include "sim/instrument.h"
#include "tests/app/window_fixture.h"
#include "tests/support/printers.h"

namespace {

using sim::Fault;

const QString kNoLink = U("Нет связи с устройством!");
const QString kPartlyWritten =
    U("\nВ приборе могла записаться только часть новых настроек.\n"
      "Нажмите \"Записать\" ещё раз, чтобы закончить запись.");
const QString kClockMayStand =
    U("\nЧасы прибора могли остановиться. Новая запись даты и времени запустит их.");
const QString kClockMayBeOld = U("\nДата и время могли не записаться в прибор. Часы прибора идут.");

std::vector<std::uint8_t> Bytes(const TDeviceSettings& record) {
    const auto bytes = SettingsBytes(record);
    return {bytes.begin(), bytes.end()};
}

std::tm Local(const QDateTime& at) {
    const std::time_t seconds = at.toSecsSinceEpoch();
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

int FromBcd(std::uint8_t byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

// Settings every control shows as they are, the year that of the clock the tests start.
TDeviceSettings InstrumentsSettings() {
    TDeviceSettings record = DefaultDeviceSettings();
    record.Year = 26;
    record.ArchiveWord[0] = 20;
    record.Averaging = 7;
    record.Digits = 3;
    record.SensorUnit = 9;
    record.SensorHiP = 1600.5f;
    record.RefHi = 2500.75f;
    record.SensorNo[0] = 1234567;
    record.SensorNo[1] = 42;
    return record;
}

class SettingsWrites : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform::SetClockHooks({[this] { return nowMs; }, [this](unsigned ms) { slept.push_back(ms); }, {}});
        start();
        dialogs.shown.clear();
        page = window->FrameZKV_Settings1;
        instrument.setByte(0, 259, 7);  // a reference whose range the record holds
        instrument.setBlock(2, 16, Bytes(InstrumentsSettings()));
        startClock(QDateTime(QDate(2026, 6, 15), QTime(10, 0, 0)), 0);
    }

    void startClock(const QDateTime& at, std::uint32_t msIntoSecond) {
        instrument.startClock(Local(at), nowMs, msIntoSecond);
    }

    // Moves the line and the window's timers until nothing is awaited: each request the instrument
    // takes is answered answerMs later; an answer that does not come lets the countdown run; the
    // page's pause runs out. False when that does not end.
    bool run() {
        for (int turn = 0; turn < 20000; ++turn) {
            if (requestsCarried <= instrument.requests().size()) line.takeFromHost();  // the line is cut
            const std::size_t asked = instrument.requests().size();
            host.service(nowMs);
            if (instrument.requests().size() > asked) nowMs += answerMs;
            host.service(nowMs);
            // A closed port takes nothing; the next send discards what came meanwhile.
            if (line.pendingToHost() > 0 && window->Comm->IsOpen()) {
                window->TimerRxTimer();
            } else if (page->TimerYearTurn->isActive()) {
                nowMs += kYearTurnPauseMs;
                if (pauseThroughEventLoop) {
                    QCoreApplication::processEvents();
                } else {
                    page->TimerYearTurnTimer();
                }
            } else if (TimeoutTicks >= 0 || instrument.hasPendingOutput()) {
                nowMs += 100;
                window->TimerRSTimeoutTimer();
            } else {
                return true;
            }
        }
        return false;
    }

    // The clock block and the year byte as the instrument holds them now.
    QDateTime instrumentClock() {
        const std::vector<std::uint8_t> b = instrument.blockAt(2, 0, 17);
        return QDateTime(QDate(2000 + b[16], FromBcd(b[6] & 0x1F), FromBcd(b[5] & 0x3F)),
                         QTime(FromBcd(b[4] & 0x3F), FromBcd(b[3]), FromBcd(b[2])));
    }
    bool clockStopBit() const { return (instrument.byteAt(2, 0) & 0x80) != 0; }

    // The window answers the next action: a clock read a few seconds on shows the instrument's
    // clock, which has counted those seconds.
    void expectTheClockRunsAndTheWindowAnswers(const std::string& name) {
        dialogs.shown.clear();
        requestsCarried = SIZE_MAX;
        instrument.clearFaults();
        page->ReadDT->click();
        ASSERT_TRUE(run()) << name;
        const QDateTime first(page->DatePicker->date(), page->TimePicker->time());
        nowMs += 3000;
        page->ReadDT->click();
        ASSERT_TRUE(run()) << name;
        const QDateTime later(page->DatePicker->date(), page->TimePicker->time());
        EXPECT_TRUE(dialogs.shown.empty()) << name;
        EXPECT_FALSE(clockStopBit()) << name;
        EXPECT_GE(first.secsTo(later), 3) << name << ": the clock counts";
        EXPECT_FALSE(UiExchange) << name;
    }

    std::uint32_t nowMs = 1000;
    std::uint32_t answerMs = 20;
    std::size_t requestsCarried = SIZE_MAX;  // requests the line carries before it is cut
    bool pauseThroughEventLoop = false;      // the page's pause ends by its timer, not by the test
    sim::Instrument instrument{1};
    sim::MemoryHost host{instrument, line};
    TFrameZKV_Settings* page = nullptr;
};

// One lost or refused answer never leaves the clock standing: the start is sent again.
TEST_F(SettingsWrites, AClockWriteStartsTheClockWhateverBecameOfOneAnswer) {
    struct Case {
        const char* name;
        int answeredBefore;  // requests answered before the faulty one: 0 the block, 1 the start
        Fault fault;
        QString message;  // what the user is told, empty for nothing
    };
    const Case cases[] = {
        {"block, no answer", 0, Fault::Mute(), kNoLink + kClockMayBeOld},
        {"block, error", 0, Fault::Error(9), U("Ошибка записи") + kClockMayBeOld},
        {"block, bad CRC", 0, Fault::Corrupt(), kNoLink + kClockMayBeOld},
        {"block, lost on the way", 0, Fault::Lost(), kNoLink + kClockMayBeOld},
        {"start, no answer", 1, Fault::Mute(), {}},
        {"start, error", 1, Fault::Error(9), {}},
        {"start, bad CRC", 1, Fault::Corrupt(), {}},
        {"start, lost on the way", 1, Fault::Lost(), {}},
    };
    for (const Case& c : cases) {
        startClock(QDateTime(QDate(2026, 6, 15), QTime(10, 0, 0)), 0);
        dialogs.shown.clear();
        instrument.pushFault(Fault::Delay(0), c.answeredBefore);
        instrument.pushFault(c.fault);
        page->DatePicker->setDate(QDate(2027, 3, 4));
        page->TimePicker->setTime(QTime(5, 6, 7));
        page->WriteDT->click();
        ASSERT_TRUE(run()) << c.name;
        EXPECT_EQ(dialogs.texts(),
                  c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message})
            << c.name;
        EXPECT_FALSE(clockStopBit()) << c.name;
        const bool written = c.fault.kind != Fault::Unheard || c.answeredBefore > 0;
        EXPECT_EQ(instrumentClock().date(), written ? QDate(2027, 3, 4) : QDate(2026, 6, 15)) << c.name;
        expectTheClockRunsAndTheWindowAnswers(c.name);
    }
}

// When the start cannot get through the user is told that the clock may stand and that a new
// write starts it; and it does.
TEST_F(SettingsWrites, AClockWriteThatCannotStartTheClockSaysSoAndTheNextOneStartsIt) {
    requestsCarried = 1;  // the block gets through, then the line is cut
    page->DatePicker->setDate(QDate(2027, 3, 4));
    page->TimePicker->setTime(QTime(5, 6, 7));
    page->WriteDT->click();
    ASSERT_TRUE(run());
    EXPECT_EQ(dialogs.texts(), std::vector<QString>{kNoLink + kClockMayStand});
    EXPECT_TRUE(clockStopBit()) << "what the message says";
    EXPECT_FALSE(UiExchange);

    requestsCarried = SIZE_MAX;
    dialogs.shown.clear();
    page->WriteDT->click();
    ASSERT_TRUE(run());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(instrumentClock().date(), QDate(2027, 3, 4));
    expectTheClockRunsAndTheWindowAnswers("the next write");
}

// A write cut after its first block tells the user that the instrument may hold part of the new
// settings; "Записать" again on a healthy line leaves it holding the page's record.
TEST_F(SettingsWrites, AWriteCutAfterItsFirstBlockSaysSoAndTheNextOneFinishesIt) {
    const struct {
        const char* name;
        std::function<void()> cut;
    } cases[] = {
        // The clock read and the year read are answered first.
        {"silent from the first block on",
         [&] {
             instrument.pushFault(Fault::Delay(0), 2);
             instrument.pushFault(Fault::Mute(), 10);
         }},
        {"bad CRC on the first block's answer",
         [&] {
             instrument.pushFault(Fault::Delay(0), 2);
             instrument.pushFault(Fault::Corrupt());
         }},
        {"the line cut after the first block", [&] { requestsCarried = instrument.requests().size() + 3; }},
    };
    for (const auto& c : cases) {
        instrument.setBlock(2, 16, Bytes(InstrumentsSettings()));
        page->ReadConf->click();
        ASSERT_TRUE(run()) << c.name;
        page->cfgApprox->setValue(9);  // first block
        page->cfgNo_2->setText("77");  // second block
        dialogs.shown.clear();
        c.cut();  // after the clock read and the year read
        page->WriteConf->click();
        ASSERT_TRUE(run()) << c.name;
        EXPECT_EQ(dialogs.texts(), std::vector<QString>{kNoLink + kPartlyWritten}) << c.name;
        TDeviceSettings half = InstrumentsSettings();
        half.Averaging = 9;
        EXPECT_EQ(instrument.blockAt(2, 16, 48), Bytes(half)) << c.name << ": the first block only";

        requestsCarried = SIZE_MAX;
        instrument.clearFaults();
        dialogs.shown.clear();
        page->WriteConf->click();
        ASSERT_TRUE(run()) << c.name;
        EXPECT_TRUE(dialogs.shown.empty()) << c.name;
        TDeviceSettings whole = half;
        whole.SensorNo[1] = 77;
        EXPECT_EQ(instrument.blockAt(2, 16, 48), Bytes(whole)) << c.name;
        EXPECT_EQ(instrument.blockAt(2, 16, 48), Bytes(page->Conf)) << c.name << ": the page's record";
        EXPECT_EQ(page->cfgNo_2->text(), "0000077") << c.name;
    }
}

// A write in the last seconds of a year reads the clock again, with a pause between reads, until
// the year has turned, so the year it sends back is the one the clock has when the record lands;
// bounded by time on the program's tick counter, whatever the line's speed.
TEST_F(SettingsWrites, AWriteAsTheYearTurnsNeverSetsTheClockBackAndWaitsOnlyAsLongAsTheTurnTakes) {
    page->ReadConf->click();
    ASSERT_TRUE(run());
    const QDateTime lastSeconds(QDate(2025, 12, 31), QTime(23, 59, 56));
    const struct {
        const char* line;
        std::uint32_t answerMs;
        int stepMs;  // between two start times
    } lines[] = {{"fast", 20, 10}, {"slow", 600, 100}};
    for (const auto& l : lines) {
        answerMs = l.answerMs;
        for (int startMs = 500; startMs <= 4000; startMs += l.stepMs) {
            const std::string name =
                std::string(l.line) + " answers, " + std::to_string(startMs) + " ms after 23:59:56";
            const QDateTime start = lastSeconds.addMSecs(startMs);
            startClock(start.addMSecs(-(startMs % 1000)), startMs % 1000);
            const std::uint32_t clickedMs = nowMs;
            instrument.clearRequests();
            page->WriteConf->click();
            ASSERT_TRUE(run()) << name;
            ASSERT_TRUE(dialogs.shown.empty()) << name;
            ASSERT_EQ(instrument.requests().back(), "1;11;49;0;1;0;") << name;
            ASSERT_GE(instrumentClock(), lastSeconds) << name << ": the clock went back";
            ASSERT_EQ(instrument.byteAt(2, 16), instrumentClock().date().year() - 2000) << name;
            ASSERT_LE(nowMs - clickedMs, kYearTurnWaitMs + 8 * answerMs) << name;
        }
    }
}

// A clock that does not count is not waited for, though its stop bit is clear.
TEST_F(SettingsWrites, AWriteToAClockStandingInTheLastSecondsOfAYearIsNotHeldBack) {
    page->ReadConf->click();
    ASSERT_TRUE(run());
    for (const std::uint32_t answer : {20u, 600u}) {
        answerMs = answer;
        startClock(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58)), 0);
        instrument.holdClock(true);
        const std::uint32_t clickedMs = nowMs;
        page->WriteConf->click();
        ASSERT_TRUE(run()) << answer;
        EXPECT_TRUE(dialogs.shown.empty()) << answer;
        EXPECT_EQ(instrument.byteAt(2, 16), 25) << answer << ": the year the clock has";
        EXPECT_LE(nowMs - clickedMs, 1000 + kYearTurnPauseMs + 8 * answerMs) << answer;
        instrument.holdClock(false);
    }
}

// The pause is the page's own timer: through the event loop (its interval made nothing, so the test
// does not wait) it reads the clock again until the year has turned.
TEST_F(SettingsWrites, ThePauseBeforeTheNextClockReadEndsByThePagesTimer) {
    page->ReadConf->click();
    ASSERT_TRUE(run());
    pauseThroughEventLoop = true;
    page->TimerYearTurn->setInterval(0);
    startClock(QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), 0);
    instrument.clearRequests();
    page->WriteConf->click();
    ASSERT_TRUE(run());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(instrument.byteAt(2, 16), 26);
    const std::vector<std::string>& requests = instrument.requests();
    EXPECT_GT(std::count(requests.begin(), requests.end(), std::string("1;10;0;2;4;")), 2);
}

// Every multi-request write of the page, with one fault at each of its requests in turn: afterwards
// the instrument holds what it held or the whole write, or the user's message says what it may
// hold; no write that did not happen passes for done; the clock runs; the window answers.
TEST_F(SettingsWrites, AFaultAtAnyRequestOfAWriteLeavesTheInstrumentAsTheUserIsTold) {
    struct Write {
        const char* name;
        std::size_t requests;  // when nothing fails
        std::function<void()> prepare;
        QPushButton* button;
        std::function<std::vector<int>()> state;  // what the write changes in the instrument
        std::vector<int> written;
        QString mayHoldEither;  // the part of a message that says the instrument may hold either
    };
    const auto settings = [&] {
        const std::vector<std::uint8_t> bytes = instrument.blockAt(2, 16, 48);
        return std::vector<int>(bytes.begin(), bytes.end());
    };
    TDeviceSettings changed = InstrumentsSettings();
    changed.Averaging = 9;
    changed.SensorNo[1] = 77;
    const std::vector<std::uint8_t> changedBytes = Bytes(changed);
    const Write writes[] = {
        {"settings", 5,
         [&] {
             page->ReadConf->click();
             ASSERT_TRUE(run());
             page->cfgApprox->setValue(9);
             page->cfgNo_2->setText("77");
         },
         page->WriteConf, settings, std::vector<int>(changedBytes.begin(), changedBytes.end()),
         kPartlyWritten},
        {"clock",
         2,
         [&] {
             page->DatePicker->setDate(QDate(2027, 3, 4));
             page->TimePicker->setTime(QTime(5, 6, 7));
         },
         page->WriteDT,
         [&] {
             const QDate date = instrumentClock().date();
             return std::vector<int>{date.year(), date.month(), date.day()};
         },
         {2027, 3, 4},
         kClockMayBeOld},
        {"factory number",
         1,
         [&] { page->ebZavNo->setText("321"); },
         page->BtnSetZavNo,
         [&] { return std::vector<int>{instrument.wordAt(3, 30)}; },
         {321},
         {}},
    };
    const struct {
        const char* name;
        Fault fault;
    } faults[] = {
        {"no answer", Fault::Mute()}, {"error code", Fault::Error(9)},    {"bad CRC", Fault::Corrupt()},
        {"late", Fault::Delay(1500)}, {"lost on the way", Fault::Lost()},
    };
    for (const Write& w : writes) {
        for (std::size_t at = 0; at < w.requests; ++at) {
            for (const auto& f : faults) {
                const std::string name =
                    std::string(w.name) + ", request " + std::to_string(at + 1) + ", " + f.name;
                instrument.setBlock(2, 16, Bytes(InstrumentsSettings()));
                instrument.setWord(3, 30, 12345);
                startClock(QDateTime(QDate(2026, 6, 15), QTime(10, 0, 0)), 0);
                w.prepare();
                const std::vector<int> before = w.state();
                ASSERT_NE(before, w.written) << name;
                dialogs.shown.clear();
                instrument.clearRequests();
                instrument.pushFault(Fault::Delay(0), static_cast<int>(at));
                instrument.pushFault(f.fault);
                w.button->click();
                ASSERT_TRUE(run()) << name;
                EXPECT_LE(dialogs.shown.size(), 1u) << name;
                const QString told = dialogs.shown.empty() ? QString() : dialogs.texts().front();
                const std::vector<int> after = w.state();
                if (told.isEmpty()) {
                    EXPECT_EQ(after, w.written) << name << ": nothing said, so all written";
                } else if (after != before && after != w.written) {
                    EXPECT_TRUE(told.endsWith(w.mayHoldEither)) << name << ": " << told.toStdString();
                }
                EXPECT_FALSE(clockStopBit()) << name;
                expectTheClockRunsAndTheWindowAnswers(name);
            }
        }
    }
}

// A change of page ends whatever exchange runs. A write it cuts once the instrument may have begun to
// change says what the instrument may hold, and the next write finishes it; one cut before that
// changed nothing and says nothing.
TEST_F(SettingsWrites, AChangeOfPageThatCutsAWriteSaysWhatTheInstrumentMayHold) {
    const QString partlyWritten = kPartlyWritten.mid(1);
    const QString clockMayStand = kClockMayStand.mid(1);
    const struct {
        const char* name;
        QPushButton* button;
        int answered;  // answers the write has had when the page changes
        QString message;
    } cases[] = {
        {"settings, at the clock read", page->WriteConf, 0, {}},
        {"settings, at the year read", page->WriteConf, 1, {}},
        {"settings, at the first block", page->WriteConf, 2, partlyWritten},
        {"settings, at the second block", page->WriteConf, 3, partlyWritten},
        {"settings, at the closing command", page->WriteConf, 4, partlyWritten},
        {"clock, at the block", page->WriteDT, 0, clockMayStand},
        {"clock, at the start", page->WriteDT, 1, clockMayStand},
    };
    page->ReadConf->click();
    ASSERT_TRUE(run());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->Pages->setCurrentIndex(5);
        startClock(QDateTime(QDate(2026, 6, 15), QTime(10, 0, 0)), 0);
        page->cfgApprox->setValue(c.answered + 10);
        page->DatePicker->setDate(QDate(2027, 3, 4));
        page->TimePicker->setTime(QTime(5, 6, 7));
        dialogs.shown.clear();
        const std::size_t before = instrument.requests().size();
        instrument.pushFault(Fault::Delay(0), c.answered);
        instrument.pushFault(Fault::Mute());
        c.button->click();
        for (int i = 0; i < 100 && instrument.requests().size() < before + c.answered + 1; ++i) {
            host.service(nowMs);
            nowMs += answerMs;
            host.service(nowMs);
            if (line.pendingToHost() > 0) window->TimerRxTimer();
        }
        ASSERT_EQ(instrument.requests().size(), before + c.answered + 1);
        ASSERT_TRUE(UiExchange) << "the write awaits its answer";
        window->Pages->setCurrentIndex(1);
        EXPECT_EQ(dialogs.texts(),
                  c.message.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.message});
        EXPECT_FALSE(UiExchange);
        ASSERT_TRUE(run());

        window->Pages->setCurrentIndex(5);
        instrument.clearFaults();
        dialogs.shown.clear();
        page->DatePicker->setDate(QDate(2027, 3, 4));
        page->TimePicker->setTime(QTime(5, 6, 7));
        c.button->click();
        ASSERT_TRUE(run());
        EXPECT_TRUE(dialogs.shown.empty());
        if (c.button == page->WriteConf) {
            EXPECT_EQ(instrument.blockAt(2, 16, 48), Bytes(page->Conf));
        } else {
            EXPECT_EQ(instrumentClock().date(), QDate(2027, 3, 4));
        }
        expectTheClockRunsAndTheWindowAnswers(c.name);
    }
}

}  // namespace
