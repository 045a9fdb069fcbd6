// An archive clearing with one lost, refused or garbled answer at each of its kinds of request:
// the instrument holds what the user is told, and the next clearing finishes the work.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <string>
#include <vector>

#include "link/instrument_errors.h"
#include "link/my_comm.h"
#include "tests/app/archive/archive_page_fixture.h"
#include "tests/support/printers.h"
#include "tests/support/real_boxes.h"

namespace {

using namespace archive_testing;

const QString kClearQuestion = U("Все данные архива будут уничтожены!    Продолжить ?");
constexpr int kBlocks = 2 * sim::Instrument::kArchiveRecords;
constexpr int kWriteError = 9;  // "Ошибка записи"

// The request bodies of one whole clearing, in order.
std::vector<std::string> WholeClearing() {
    const TArchiveRecord blank = BlankArchiveRecord();
    const std::string halves[2] = {Hex(RecordBytes(blank), 32), Hex(RecordBytes(blank) + 32, 32)};
    std::vector<std::string> requests = {"1;11;17;2;2;1;", "1;11;49;0;1;0;"};
    for (int block = 0; block < kBlocks; ++block)
        requests.push_back("1;11;" + std::to_string(32 * block) + ";1;4;" + halves[block % 2] + ";");
    return requests;
}

// Half a record of the archive memory, as hexadecimal text.
std::string BlockText(const sim::ArchiveRecordBytes& record, int block) {
    return Hex(record.data() + 32 * (block % 2), 32);
}

TEST_F(ArchivePageTest, AClearingCutAtAnyRequestSaysSoAndTheNextClearingFinishesIt) {
    const struct {
        const char* name;
        int request;  // 0 the archive word, 1 the command register, 2 + n block n
    } requests[] = {
        {"the archive word", 0}, {"the command register", 1},  {"the first block", 2},
        {"the second block", 3}, {"a block halfway", 2 + 513}, {"the last block", 2 + kBlocks - 1},
    };
    const struct {
        const char* name;
        sim::Fault fault;
        QString message;  // the engine's, before the page's
    } faults[] = {
        {"no answer", sim::Fault::Mute(), kNoLink},
        {"an error code", sim::Fault::Error(kWriteError),
         QString::fromUtf8(InstrumentErrorText(kWriteError))},
        {"a bad CRC", sim::Fault::Corrupt(), kNoLink},
    };
    const std::vector<std::string> wholeClearing = WholeClearing();
    const std::string blank[2] = {BlockText(sim::BlankArchiveRecordBytes(), 0),
                                  BlockText(sim::BlankArchiveRecordBytes(), 1)};
    for (const auto& r : requests) {
        for (const auto& f : faults) {
            SCOPED_TRACE(::testing::Message() << f.name << " at " << r.name);
            sim::FillArchiveWithMeasurements(instrument);
            instrument.setWord(2, 17, 0);
            instrument.clearRequests();
            dialogs.shown.clear();
            clearAnswering(r.request);
            instrument.pushFault(f.fault);
            step();
            countdown(AnswerTimeoutTicks + 1);

            ASSERT_EQ(requestCount(), static_cast<std::size_t>(r.request + 1));
            EXPECT_EQ(dialogs.texts(), (std::vector<QString>{kClearQuestion, f.message, kClearingCut}));
            ExpectAtRest(*page);
            EXPECT_EQ(page->FArchOffset, 0);
            EXPECT_FALSE(window->Comm->IsOpen());
            // The blocks up to the cut are blank, every later one as it was: part of the archive,
            // as the message says.
            const int lastWritten = r.request - 2;
            for (int block = 0; block < kBlocks; ++block) {
                const sim::ArchiveRecordBytes record = sim::ArchiveRecordAt(instrument, block / 2);
                const std::string expected =
                    block <= lastWritten ? blank[block % 2]
                                         : BlockText(sim::MeasuredArchiveRecordBytes(block / 2), block);
                ASSERT_EQ(BlockText(record, block), expected) << "block " << block;
            }

            // The next clearing runs whole and says nothing more.
            instrument.clearRequests();
            dialogs.shown.clear();
            dialogs.answer(platform::mrYes);
            page->ClearArchive->click();
            ASSERT_TRUE(runUntil([&] { return page->StopArchiveClearing->isHidden(); }));
            EXPECT_EQ(dialogs.shown.size(), 1u) << "only the question";
            EXPECT_EQ(instrument.requests(), wholeClearing);
            for (int n = 0; n < sim::Instrument::kArchiveRecords; ++n)
                ASSERT_EQ(sim::ArchiveRecordAt(instrument, n), sim::BlankArchiveRecordBytes())
                    << "record " << n;
            EXPECT_EQ(instrument.wordAt(2, 17), 1);
            ExpectAtRest(*page);
        }
    }
}

// A change of page ends a running clearing: the blocks written so far are blank, so the user is
// told, as after a cut line, and the next clearing finishes the work. A reading it ends says nothing.
TEST_F(ArchivePageTest, AChangeOfPageThatEndsAClearingSaysTheArchiveMayBeClearedInPart) {
    sim::FillArchiveWithMeasurements(instrument);
    clearAnswering(2 + 5);
    window->Pages->setCurrentIndex(1);
    EXPECT_EQ(dialogs.texts(), (std::vector<QString>{kClearQuestion, kClearingCut}));
    ExpectAtRest(*page);
    EXPECT_FALSE(window->Comm->IsOpen());
    EXPECT_EQ(sim::ArchiveRecordAt(instrument, 0), sim::BlankArchiveRecordBytes());
    EXPECT_EQ(sim::ArchiveRecordAt(instrument, 100), sim::MeasuredArchiveRecordBytes(100));

    // Changes of page with nothing running, or with a reading, say nothing.
    dialogs.shown.clear();
    window->Pages->setCurrentIndex(4);
    readUntil(64);
    window->Pages->setCurrentIndex(2);
    EXPECT_TRUE(dialogs.shown.empty());

    window->Pages->setCurrentIndex(4);
    dialogs.answer(platform::mrYes);
    page->ClearArchive->click();
    ASSERT_TRUE(runUntil([&] { return page->StopArchiveClearing->isHidden(); }));
    EXPECT_EQ(dialogs.texts(), std::vector<QString>{kClearQuestion});
    for (int n = 0; n < sim::Instrument::kArchiveRecords; ++n)
        ASSERT_EQ(sim::ArchiveRecordAt(instrument, n), sim::BlankArchiveRecordBytes()) << "record " << n;
}

// The user leaves the page with the mouse while a clearing runs: the real box tells of it.
TEST_F(ArchivePageTest, AClickOnAnotherTabWhileAClearingRunsShowsItsMessageInARealBox) {
    sim::FillArchiveWithMeasurements(instrument);
    clearAnswering(2 + 5);
    testing_support::RealBoxes boxes(testing_support::RealBoxes::PressEnter);
    QTabBar* tabs = window->Pages->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(window->Pages->currentIndex(), 1);
    EXPECT_EQ(boxes.shown, QStringList{"Warning: " + kClearingCut});
    ExpectAtRest(*page);
}

}  // namespace
