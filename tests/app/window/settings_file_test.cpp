#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/setup/frame_tune.h"
#include "platform/class_library/mem_ini_file.h"
#include "platform/class_library/utf8_literal.h"
#include "tests/app/window_fixture.h"
#include "tests/support/device_node.h"
#include "tests/support/file_access.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/printers.h"
#include "tests/support/real_boxes.h"

namespace {

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

const QString kNoticeCaption = U("Внимание");

// The notice a start with an unreadable settings file gives, for the name the file will be kept
// under.
QString Notice(const std::string& settingsPath, const QString& keptAs) {
    return U("Не удалось прочитать файл настроек\n") + QString::fromStdString(settingsPath) +
           U("\n\nПрограмма запущена с начальными значениями.\nПри сохранении настроек этот файл будет "
             "переименован в\n") +
           keptAs + U("\n(в той же папке), а настройки будут записаны в новый файл.");
}

QString CloseFailure(const std::string& settingsPath) {
    return U("Невозможно сохранить проект!\nНе удалось записать файл настроек\n") +
           QString::fromStdString(settingsPath) + U("\n\nВыйти из программы без сохранения?");
}

// The name a notice tells, as it appears in it.
QString ToldName(const QString& notice) {
    const QRegularExpressionMatch match =
        QRegularExpression(R"(zkvdesk\.ini\.unreadable-\d{8}-\d{6}(-\d+)?)").match(notice);
    return match.hasMatch() ? match.captured() : QString();
}

using testing_support::RealBoxes;

class SettingsFile : public WindowTest {
  protected:
    void stop() {
        grad.reset();
        window.reset();
    }
    // The notices among the messages shown.
    std::vector<testing_support::ShownDialog> notices() const {
        std::vector<testing_support::ShownDialog> found;
        for (const auto& shown : dialogs.shown) {
            if (shown.caption == kNoticeCaption) found.push_back(shown);
        }
        return found;
    }
};

// Whatever makes the settings file unreadable, the start says so once, with the name the file
// will be kept under; the close keeps it under exactly that name, though the clock has moved on,
// and makes a new settings file. The next start has nothing to tell.
TEST_F(SettingsFile, AnUnreadableOneIsToldOnceAtStartWithTheNameTheSaveKeepsItUnder) {
    auto now = std::chrono::system_clock::now();
    const platform::WallClock wallClockBefore = platform::SetWallClock([&] { return now; });
    const std::string path = settingsPath();
    const struct {
        const char* name;
        std::function<void()> make;
        std::filesystem::file_type kept;
    } cases[] = {
        {"binary", [&] { WriteFile(path, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)); },
         std::filesystem::file_type::regular},
        {"fifo", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, std::filesystem::file_type::fifo},
        {"folder", [&] { std::filesystem::create_directory(path); }, std::filesystem::file_type::directory},
        {"past the bound",
         [&] {
             WriteFile(path, "[Doc_MP]\r\n");
             std::filesystem::resize_file(path, 17 * 1024 * 1024);
         },
         std::filesystem::file_type::regular},
        {"text with no section", [&] { WriteFile(path, "Dear user,\r\nthis is a letter.\r\n"); },
         std::filesystem::file_type::regular},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : FolderEntries(folder.path()))
            std::filesystem::remove_all(folder.file(name));
        c.make();
        dialogs.shown.clear();
        start();
        const auto told = notices();
        ASSERT_EQ(told.size(), 1u);
        const QString keptAs = ToldName(told[0].text);
        ASSERT_FALSE(keptAs.isEmpty()) << told[0].text.toStdString();
        EXPECT_EQ(told[0].text, Notice(path, keptAs));
        EXPECT_EQ(told[0].kind, testing_support::ShownDialog::Kind::MessageBox);
        EXPECT_EQ(told[0].buttons, platform::MB_ICONWARNING | platform::MB_OK);
        EXPECT_EQ(ProjectFile.toStdString(), path);
        EXPECT_EQ(window->windowTitle(), U(kMainCaption)) << "no project was loaded";
        EXPECT_NE(window->SetupRecord, nullptr) << "the start goes on";
        EXPECT_EQ(window->FrameMeas1->CurrentRow, window->CurrentRow);

        now += std::chrono::minutes(61);
        dialogs.answer(platform::IDYES);
        ASSERT_TRUE(window->close());
        stop();
        EXPECT_EQ(FolderEntries(folder.path()),
                  (std::vector<std::string>{"zkvdesk.ini", keptAs.toStdString()}));
        EXPECT_EQ(std::filesystem::symlink_status(folder.file(keptAs.toStdString())).type(), c.kept);
        EXPECT_TRUE(platform::TMemIniFile(QString::fromStdString(path)).IsValid());

        dialogs.shown.clear();
        start();
        EXPECT_EQ(notices().size(), 0u) << "the new settings file reads well";
        stop();
    }
    platform::SetWallClock(wallClockBefore);
}

// Answering No at the close moves nothing: the next start tells of the same file again.
TEST_F(SettingsFile, NoAtTheCloseLeavesTheUnreadableFileWhereItIs) {
    std::filesystem::create_directory(settingsPath());
    start();
    ASSERT_EQ(notices().size(), 1u);
    dialogs.answer(platform::IDNO);
    ASSERT_TRUE(window->close());
    stop();
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"zkvdesk.ini"});
    EXPECT_TRUE(std::filesystem::is_directory(settingsPath()));
    dialogs.shown.clear();
    start();
    EXPECT_EQ(notices().size(), 1u);
}

// The notice through Qt's own box, as the user sees it at start.
TEST_F(SettingsFile, TheNoticeIsARealWarningBoxAtStart) {
    std::filesystem::create_directory(settingsPath());
    RealBoxes boxes([](QMessageBox* box) { RealBoxes::Click(box, QMessageBox::AcceptRole); });
    start();
    QStringList notices;
    std::vector<QMessageBox::Icon> icons;
    for (qsizetype i = 0; i < boxes.shown.size(); ++i) {
        if (boxes.shown[i].startsWith(kNoticeCaption + ": ")) {
            notices << boxes.shown[i];
            icons.push_back(boxes.icons[static_cast<std::size_t>(i)]);
        }
    }
    ASSERT_EQ(notices.size(), 1) << boxes.shown.join(" | ").toStdString();
    const QString keptAs = ToldName(notices[0]);
    EXPECT_EQ(notices[0], kNoticeCaption + ": " + Notice(settingsPath(), keptAs));
    EXPECT_EQ(icons[0], QMessageBox::Warning);
    EXPECT_NE(window->SetupRecord, nullptr);
}

// Most editors on Linux save UTF-8, many without a byte order mark. Such a settings file is read
// as UTF-8 (the names go onto protocols), a name list gains no name it has, and the close writes it
// back as UTF-8, with its mark as it came and its comments where they stood.
TEST_F(SettingsFile, OneSavedByAnEditorAsUtf8IsReadAndSavedAsUtf8) {
    const char* documents[6] = {"ДДМ-100",    "МИ 2124-90",    "ДРК-7",
                                "МП 41-2010", "ГОСТ 8.092-73", "МИ 1997-89"};
    const char* models[13] = {"нет",    "УЛМ-41", "УЛМ-41К", "УЛМ-41К2", "УЛМ-41Т",  "УЛМ-41Р", "УЛМ-52/В3",
                              "УЛМ-63", "ДРК-7 ", "ДРК-8",   "ТОРВИН-3", "ФЕЛДАР-9", "Добавить"};
    const struct {
        const char* name;
        std::string head;  // what comes before the first section
    } cases[] = {
        {"no mark", ""},
        {"no mark, comments", "; Рабочее место ЗКВ-7\r\n; документы правит метролог\r\n"},
        {"the mark before the first section", "\xEF\xBB\xBF"},
        {"the mark before comments", "\xEF\xBB\xBF; Рабочее место ЗКВ-7\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.head + "[Doc_MP]\r\n";
        for (int n = 0; n < 6; ++n) text += "sg_MP_str" + std::to_string(n) + "=" + documents[n] + "\r\n";
        text += "; конец списка\r\n\r\n[SN_GHV_LIST]\r\ncbZavNo_str0=1001\r\n\r\n[FrameTune1]\r\n";
        text += "ed_OwnerName=Сидоров С.С.\r\n";
        for (int n = 0; n < 13; ++n)
            text += "ComboBoxModel_1_str" + std::to_string(n) + "=" + models[n] + "\r\n";
        WriteFile(settingsPath(), text);
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(round);
            dialogs.shown.clear();
            start();
            EXPECT_EQ(notices().size(), 0u);
            const QTableWidget* grid = window->FrameTune1->sg_MP;
            for (int n = 0; n < 6; ++n) EXPECT_EQ(grid->item(n / 2, n % 2)->text(), U(documents[n])) << n;
            EXPECT_EQ(grid->item(3, 0)->text(), "?");
            EXPECT_EQ(window->FrameTune1->cbZavNo->itemText(0), "1001");
            EXPECT_EQ(window->FrameTune1->ed_OwnerName->text(), U("Сидоров С.С."));
            const QComboBox* list = window->FrameTune1->ComboBoxModel_1;
            ASSERT_EQ(list->count(), 13);
            for (int n = 0; n < 13; ++n) EXPECT_EQ(list->itemText(n), U(models[n])) << n;
            dialogs.answer(platform::IDYES);
            ASSERT_TRUE(window->close());
            stop();
        }
        const std::string saved = ReadFile(settingsPath());
        const std::string opening = c.head + "[Doc_MP]\r\nsg_MP_str0=ДДМ-100\r\n";
        EXPECT_EQ(testing_support::Visible(saved.substr(0, opening.size())),
                  testing_support::Visible(opening));
        for (const std::string expected :
             {"sg_MP_str5=МИ 1997-89\r\n; конец списка\r\n", "ed_OwnerName=Сидоров С.С.\r\n",
              "ComboBoxModel_1_str10=ТОРВИН-3\r\nComboBoxModel_1_str11=ФЕЛДАР-9\r\n"
              "ComboBoxModel_1_str12=Добавить\r\n"})
            EXPECT_NE(saved.find(expected), std::string::npos) << testing_support::Visible(expected);
        EXPECT_EQ(saved.find("ComboBoxModel_1_str13"), std::string::npos);
    }
}

// A full disk at the close: the box names the settings file and asks whether to quit without
// saving; its safe answer, the one taken without an answer, keeps the window open, and Yes quits.
// Nothing of the old settings file is lost.
TEST_F(SettingsFile, AFullDiskAtTheCloseNamesTheSettingsFileAndLetsTheUserQuit) {
    const std::string old = "[Other]\r\nKey=kept by the user\r\n";
    WriteFile(settingsPath(), old);
    start();
    // The child reports what it was shown through a pipe: the limit holds for its files.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const bool closedAsAsked = testing_support::RunWithFileSizeLimit(32, [&] {
        dialogs.shown.clear();
        dialogs.answer(platform::IDYES);  // save; the failure box gets no answer: its safe way out
        const bool stayed =
            !window->close() && window->isVisible() && window->SetupRecord != nullptr && quitRequests == 0;
        dialogs.answer(platform::IDYES);  // save
        dialogs.answer(platform::IDYES);  // quit without saving
        const bool quit = window->close() && quitRequests == 1;
        QByteArray shown;
        for (const auto& dialog : dialogs.shown) {
            shown += (dialog.caption + u'\x1f' + dialog.text + u'\x1f' + QString::number(dialog.buttons))
                         .toUtf8() +
                     '\x1e';
        }
        const bool reported =
            write(report[1], shown.constData(), static_cast<std::size_t>(shown.size())) == shown.size();
        return stayed && quit && reported;
    });
    close(report[1]);
    QByteArray received;
    char chunk[4096];
    for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) received.append(chunk, n);
    close(report[0]);
    EXPECT_TRUE(closedAsAsked);

    QStringList shown = QString::fromUtf8(received).split(u'\x1e', Qt::SkipEmptyParts);
    const QString question = QString() + u'\x1f' + U("Сохранить текущие настройки ?") + u'\x1f' +
                             QString::number(platform::MB_ICONQUESTION | platform::MB_YESNOCANCEL);
    const QString failure =
        U("Ошибка") + u'\x1f' + CloseFailure(settingsPath()) + u'\x1f' +
        QString::number(platform::MB_ICONERROR | platform::MB_YESNO | platform::MB_DEFBUTTON2);
    EXPECT_EQ(shown, (QStringList{question, failure, question, failure}));
    EXPECT_EQ(ReadFile(settingsPath()), old);
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{"zkvdesk.ini"})
        << "no temporary is left";
}

// The same through Qt's own boxes, a settings file in a folder that takes no new file: Enter on
// the failure box takes its default, No, and the window stays; Yes then quits.
TEST_F(SettingsFile, TheCloseFailureIsARealBoxWhoseEnterKeepsTheWindow) {
    const std::string old = "[Other]\r\nKey=kept\r\n";
    const testing_support::LockedFolder locked(folder.file("exe"), "zkvdesk.ini", old);
    platform::SetExecutablePathOverride(QString::fromStdString(locked.path() + "/zkvdesk"));
    start();
    QString defaultRole;
    bool quit = false;
    RealBoxes boxes([&](QMessageBox* box) {
        if (box->text() == U("Сохранить текущие настройки ?")) {
            RealBoxes::Click(box, QMessageBox::YesRole);
            return;
        }
        defaultRole = box->defaultButton() ? QString::number(box->buttonRole(box->defaultButton())) : "none";
        if (quit) {
            RealBoxes::Click(box, QMessageBox::YesRole);
        } else {
            RealBoxes::PressEnter(box);
        }
    });
    const QString failure = U("Ошибка: ") + CloseFailure(locked.file());
    {
        testing_support::ObeyFilePermissions obey;
        EXPECT_FALSE(window->close());
    }
    EXPECT_EQ(boxes.shown, (QStringList{U(": Сохранить текущие настройки ?"), failure}));
    EXPECT_EQ(defaultRole, QString::number(QMessageBox::NoRole));
    EXPECT_EQ(boxes.icons.back(), QMessageBox::Critical);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(quitRequests, 0);

    quit = true;
    {
        testing_support::ObeyFilePermissions obey;
        EXPECT_TRUE(window->close());
    }
    EXPECT_EQ(boxes.shown.size(), 4);
    EXPECT_EQ(boxes.shown.back(), failure);
    EXPECT_EQ(quitRequests, 1);
    EXPECT_EQ(ReadFile(locked.file()), old);
}

}  // namespace
