// The clock write: the clock block with its control byte set stops the clock and sets it, then the
// control byte cleared starts it again. Whatever happened to the block, the write ends only with
// the start answered, or after its last try with a message that the clock may stand.
#include <QDateEdit>
#include <QDateTime>
#include <QPushButton>
#include <QTimeEdit>

#include "app/model/device_clock.h"
#include "app/settings/frame_settings.h"
#include "app/settings/settings_requests.h"
#include "link/exchange_state.h"
#include "link/instrument_errors.h"
#include "link/protocol.h"
#include "platform/class_library/dialogs.h"
#include "platform/class_library/utf8_literal.h"

namespace {

constexpr int kWorkWriteClock = 12;  // "Запись даты и времени в прибор"
constexpr int kClockControlRegister = 0;
// A lost or refused start is sent again: one lost answer must not leave the clock standing.
constexpr int kClockStartTries = 3;

}  // namespace

AnswerRoute TFrameZKV_Settings::ClockWriteRoute() {
    AnswerRoute route;
    route.requester = TimePicker;
    route.onData = [this](const char* answerText) { RxWriteDT(answerText); };
    route.after = AfterAnswer::HandlerDecides;
    route.error = ErrorTreatment::HandlerDecides;
    route.onError = [this](int code) { ClockWriteFailed(QString::fromUtf8(InstrumentErrorText(code))); };
    route.timeout = TimeoutTreatment::HandlerDecides;
    route.onTimeout = [this] { ClockWriteFailed(U("Нет связи с устройством!")); };
    return route;
}

bool TFrameZKV_Settings::WriteDTClick(QObject*) {
    const QDate date = DatePicker->date();
    // The clock's year byte counts from 2000; another year would be written as a wrong one.
    if (!ClockYearFits(date)) {
        RefuseValues(DatePicker);
        return false;
    }
    FRxStage = 0;
    clockStage_ = ClockWrite::WritesBlock;
    clockStarts_ = 0;
    clockBlockFailure_.clear();
    const TClockBlock block = PackDateTime(date, TimePicker->time());
    settings_requests::WriteBlock(kClockControlRegister, MemSettings, block.data(), kClockBlockSize);
    Requester = TimePicker;
    UiExchange = true;
    ShowWorkName(kWorkWriteClock);
    return true;
}

void TFrameZKV_Settings::StartClock() {
    clockStage_ = ClockWrite::StartsClock;
    ++clockStarts_;
    Requester = TimePicker;
    UiExchange = true;
    settings_requests::Write(kClockControlRegister, MemSettings, DataByte, 0);
}

void TFrameZKV_Settings::RxWriteDT(const char*) {
    switch (clockStage_) {
        case ClockWrite::WritesBlock:
            StartClock();
            return;
        case ClockWrite::StartsClock:
            clockStage_ = ClockWrite::Idle;
            EndExchange();
            // The clock runs; whether it took the new time is not known when the block's answer was lost.
            if (!clockBlockFailure_.isEmpty()) {
                platform::MessageDlg(clockBlockFailure_ + U("\nДата и время могли не записаться в прибор. "
                                                            "Часы прибора идут."),
                                     platform::MsgDlgType::Error, platform::mbOK);
            }
            return;
        case ClockWrite::Idle:
            return;
    }
}

void TFrameZKV_Settings::ClockWriteFailed(const QString& failure) {
    if (clockStage_ == ClockWrite::Idle) return EndExchange();
    // Whether or not the instrument took the block, it may have stopped the clock: start it.
    if (clockStage_ == ClockWrite::WritesBlock) {
        clockBlockFailure_ = failure;
        StartClock();
        return;
    }
    if (clockStage_ == ClockWrite::StartsClock && clockStarts_ < kClockStartTries) {
        StartClock();
        return;
    }
    clockStage_ = ClockWrite::Idle;
    EndExchange();
    platform::MessageDlg(failure + QStringLiteral("\n") + ClockMayStandText(), platform::MsgDlgType::Error,
                         platform::mbOK);
}

QString TFrameZKV_Settings::ClockMayStandText() {
    return U("Часы прибора могли остановиться. Новая запись даты и времени запустит их.");
}

void TFrameZKV_Settings::WriteSystemDTClick(QObject*) {
    const QDateTime now = LocalNow();
    DatePicker->setDate(now.date());
    TimePicker->setTime(now.time());
    if (WriteDTClick(WriteSystemDT)) ShowWorkName(kWorkWriteClock);
}
