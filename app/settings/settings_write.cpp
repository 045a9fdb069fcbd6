// The settings write, one step machine: it reads the record bytes it lacks, then the clock (and,
// in the last seconds of a year, again after a pause until midnight has passed), then the year
// and the archive word as the instrument has them at that moment, and only then sends the record
// in two blocks and the closing command. Each answer sends the request of the next stage.
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <string_view>

#include "app/settings/frame_settings.h"
#include "app/settings/settings_requests.h"
#include "link/exchange_state.h"
#include "link/instrument_errors.h"
#include "link/protocol.h"
#include "platform/class_library/dialogs.h"
#include "platform/class_library/utf8_literal.h"
#include "platform/system/clock.h"

using settings_requests::AnswerText;
using settings_requests::Read;
using settings_requests::Write;
using settings_requests::WriteBlock;

namespace {

constexpr int kWorkWriteSettings = 10;  // "Запись настроек в прибор"
constexpr int kMessageCannotDo = 0;     // "Невозможно выполнить операцию"
constexpr int kSettingsClosingRegister = 49;

}  // namespace

AnswerRoute TFrameZKV_Settings::SettingsWriteRoute() {
    AnswerRoute route;
    route.requester = WriteConf;
    route.onData = [this](const char* answerText) { RxWriteConf(answerText); };
    route.after = AfterAnswer::HandlerDecides;
    route.error = ErrorTreatment::HandlerDecides;
    route.onError = [this](int code) { SettingsWriteFailed(QString::fromUtf8(InstrumentErrorText(code))); };
    route.timeout = TimeoutTreatment::HandlerDecides;
    route.onTimeout = [this] { SettingsWriteFailed(U("Нет связи с устройством!")); };
    return route;
}

void TFrameZKV_Settings::WriteConfClick(QObject*) {
    if (!ConfFromForm()) return;
    FRxStage = 0;
    // The clock's year and the archive word move on in the instrument: they go back as it has
    // them at the moment of the write, read last of all.
    known_ &= ~InstrumentOwnBytes();
    clockClear_ = false;
    yearTurn_ = YearTurnWait();
    TimerYearTurn->stop();
    EnterSettingsWrite(NextSettingsWriteStage());
    ShowWorkName(kWorkWriteSettings);
}

// The reads run until the record holds every byte; the clock comes before the instrument's own bytes.
TFrameZKV_Settings::SettingsWrite TFrameZKV_Settings::NextSettingsWriteStage() const {
    if (FirstMissingByte(known_ | InstrumentOwnBytes()) >= 0) return SettingsWrite::ReadsMissingSettings;
    if (FirstMissingByte(known_) < 0) return SettingsWrite::WritesFirstBlock;
    return clockClear_ ? SettingsWrite::ReadsOwnSettings : SettingsWrite::ReadsClock;
}

// Sends the request of a stage; the stage's answer comes back to RxWriteConf.
void TFrameZKV_Settings::EnterSettingsWrite(SettingsWrite stage) {
    writeStage_ = stage;
    if (stage == SettingsWrite::Idle) {
        EndExchange();
        return;
    }
    Requester = WriteConf;
    UiExchange = true;
    const auto record = SettingsBytes(Conf);
    switch (stage) {
        case SettingsWrite::ReadsMissingSettings:
            Read(kDeviceSettingsRegister + FirstMissingByte(known_ | InstrumentOwnBytes()), MemSettings,
                 DataBlock);
            break;
        case SettingsWrite::ReadsClock:
            clockAskedMs_ = platform::TickCountMs();
            Read(0, MemSettings, DataBlock);
            break;
        case SettingsWrite::PausesForYearTurn:
            TimerYearTurn->start();
            break;
        case SettingsWrite::ReadsOwnSettings:
            Read(kDeviceSettingsRegister + FirstMissingByte(known_), MemSettings, DataBlock);
            break;
        case SettingsWrite::WritesFirstBlock:
            ShowWrittenSettings();
            WriteBlock(kDeviceSettingsRegister, MemSettings, record.data(), kSettingsFirstBlock);
            break;
        case SettingsWrite::WritesSecondBlock:
            WriteBlock(kDeviceSettingsRegister + kSettingsFirstBlock, MemSettings,
                       record.data() + kSettingsFirstBlock, kDeviceSettingsSize - kSettingsFirstBlock);
            break;
        case SettingsWrite::WritesClosingCommand:
            Write(kSettingsClosingRegister, MemCommand, DataByte, 0);
            break;
        case SettingsWrite::Idle:
            break;
    }
}

void TFrameZKV_Settings::RxWriteConf(const char* answerText) {
    switch (writeStage_) {
        case SettingsWrite::ReadsMissingSettings:
        case SettingsWrite::ReadsOwnSettings:
            if (!TakeSettingsBytes(answerText)) return;
            EnterSettingsWrite(NextSettingsWriteStage());
            return;
        case SettingsWrite::ReadsClock:
            if (yearTurn_.MustWait(AnswerText(answerText), clockAskedMs_, platform::TickCountMs())) {
                EnterSettingsWrite(SettingsWrite::PausesForYearTurn);
                return;
            }
            clockClear_ = true;
            EnterSettingsWrite(NextSettingsWriteStage());
            return;
        case SettingsWrite::WritesFirstBlock:
            EnterSettingsWrite(SettingsWrite::WritesSecondBlock);
            return;
        case SettingsWrite::WritesSecondBlock:
            EnterSettingsWrite(SettingsWrite::WritesClosingCommand);
            return;
        case SettingsWrite::WritesClosingCommand:
            EnterSettingsWrite(SettingsWrite::Idle);
            return;
        case SettingsWrite::PausesForYearTurn:
        case SettingsWrite::Idle:
            return;  // no request of the write is out: an answer that came late
    }
}

void TFrameZKV_Settings::TimerYearTurnTimer() {
    TimerYearTurn->stop();
    // Another exchange may have taken the line over during the pause.
    if (writeStage_ != SettingsWrite::PausesForYearTurn || Requester != WriteConf || !UiExchange) return;
    EnterSettingsWrite(SettingsWrite::ReadsClock);
}

// False, after ending the write with its message, when the answer carries none of the bytes asked for.
bool TFrameZKV_Settings::TakeSettingsBytes(const char* answerText) {
    const SettingsByteSet wanted =
        writeStage_ == SettingsWrite::ReadsOwnSettings ? known_ : known_ | InstrumentOwnBytes();
    const int first = FirstMissingByte(wanted);
    if (first >= 0 && FillUnknownSettings(Conf, known_, first, AnswerText(answerText)) > 0) return true;
    // The instrument does not give the bytes: without them nothing may be written.
    writeStage_ = SettingsWrite::Idle;
    EndExchange();
    ShowWrittenSettings();
    platform::MessageDlg(Message(kMessageCannotDo), platform::MsgDlgType::Error, platform::mbOK);
    return false;
}

void TFrameZKV_Settings::SettingsWriteFailed(const QString& failure) {
    const bool blocksSent = SettingsBlocksSent();
    EndSettingsWrite();
    // Before the first block nothing has changed in the instrument; after it, part of the record may have.
    const QString text = blocksSent ? failure + QStringLiteral("\n") + PartlyWrittenText() : failure;
    platform::MessageDlg(text, platform::MsgDlgType::Error, platform::mbOK);
}

bool TFrameZKV_Settings::SettingsBlocksSent() const {
    return writeStage_ == SettingsWrite::WritesFirstBlock ||
           writeStage_ == SettingsWrite::WritesSecondBlock ||
           writeStage_ == SettingsWrite::WritesClosingCommand;
}

void TFrameZKV_Settings::EndSettingsWrite() {
    writeStage_ = SettingsWrite::Idle;
    TimerYearTurn->stop();
    EndExchange();
}

QString TFrameZKV_Settings::PartlyWrittenText() {
    return U(
        "В приборе могла записаться только часть новых настроек.\n"
        "Нажмите \"Записать\" ещё раз, чтобы закончить запись.");
}

void TFrameZKV_Settings::StopWritesForPageChange() {
    // Only a write that still holds the exchange is cut by the change.
    if (!UiExchange) return;
    if (Requester == WriteConf && writeStage_ != SettingsWrite::Idle) {
        const bool blocksSent = SettingsBlocksSent();
        EndSettingsWrite();
        if (blocksSent)
            platform::MessageDlg(PartlyWrittenText(), platform::MsgDlgType::Error, platform::mbOK);
    } else if (Requester == static_cast<QObject*>(TimePicker) && clockStage_ != ClockWrite::Idle) {
        // The block may have stopped the clock, and the start may not have reached it.
        clockStage_ = ClockWrite::Idle;
        EndExchange();
        platform::MessageDlg(ClockMayStandText(), platform::MsgDlgType::Error, platform::mbOK);
    }
}

void TFrameZKV_Settings::ShowWrittenSettings() {
    // The limits of a type 43 reference show the range it reports, not the record's.
    const QString refHi = ebHiEtl->text();
    const QString refLo = ebLowEtl->text();
    ConfToForm();
    if (ebHiEtl->isReadOnly()) ebHiEtl->setText(refHi);
    if (ebLowEtl->isReadOnly()) ebLowEtl->setText(refLo);
}
