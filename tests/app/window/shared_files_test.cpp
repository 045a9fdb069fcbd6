// Files that other programs and other copies of the workstation touch: the program's folder, the
// settings file and projects.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/setup/frame_tune.h"
#include "link/find_device_frame.h"
#include "platform/class_library/mem_ini_file.h"
#include "platform/class_library/utf8_literal.h"
#include "platform/system/file_io.h"
#include "platform/system/instance_lock.h"
#include "tests/app/window_fixture.h"
#include "tests/support/file_access.h"
#include "tests/support/printers.h"
#include "tests/support/real_boxes.h"

namespace {

using testing_support::ShownDialog;

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString CopyNotice(const std::string& folder) {
    return U("Программа уже запущена из папки\n") + Q(folder) +
           U("\n\nОбе копии будут работать с одним файлом настроек.\nПродолжить запуск?");
}

// The question before a save writes over a file another program changed; kind is "Файл настроек" or
// "Файл проекта".
QString ChangedQuestion(const char* kind, const std::string& path) {
    return U(kind) + "\n" + Q(path) +
           U("\nизменён другой программой после того, как был прочитан.\n\nПереписать файл ?");
}

QString RefusedAtClose(const char* kind, const std::string& path) {
    return U("Невозможно сохранить проект!\n") + U(kind) + U(" изменён другой программой\n") + Q(path) +
           U("\n\nВыйти из программы без сохранения?");
}

const QString kClosePrompt = U("Сохранить текущие настройки ?");

// How another program changes a file: another copy of the workstation replaces it as every save
// does, an editor may write it in place.
struct Change {
    const char* name;
    std::function<void(const std::string& path, const std::string& bytes)> make;
};
const Change kChanges[] = {
    {"replaced", [](const std::string& path,
                    const std::string& bytes) { ASSERT_TRUE(platform::ReplaceFile(path, bytes)); }},
    {"written in place", [](const std::string& path, const std::string& bytes) { WriteFile(path, bytes); }},
};

using testing_support::RealBoxes;

class SharedFiles : public WindowTest {
  protected:
    void stop() {
        grad.reset();
        window.reset();
    }
    // The messages shown, without the file dialogs.
    std::vector<QString> texts() const {
        std::vector<QString> messages;
        for (const ShownDialog& shown : dialogs.shown) {
            if (shown.kind == ShownDialog::Kind::MessageBox) messages.push_back(shown.text);
        }
        return messages;
    }
    // "Сохранить проект" to path, the questions that come answered in turn.
    void saveAs(const std::string& path, std::initializer_list<int> answers = {}) {
        dialogs.answerFile(Q(path));
        for (int answer : answers) dialogs.answer(answer);
        window->N7Click();
    }
};

// Another copy runs from the program's folder: the start says so before it loads anything. The
// safe answer quits with nothing loaded and nothing saved; Yes goes on beside the other copy.
TEST_F(SharedFiles, AnotherCopyFromTheFolderIsToldAtStartAndTheUserMayQuitOrGoOn) {
    const std::string settings = "[FrameTune1]\r\nEdit2=42\r\n";
    WriteFile(settingsPath(), settings);
    {
        const platform::InstanceLock other(folder.path());
        ASSERT_EQ(other.others(), platform::InstanceLock::Others::None);

        start();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, CopyNotice(folder.path()));
        EXPECT_EQ(dialogs.shown[0].caption, U("Внимание"));
        EXPECT_EQ(dialogs.shown[0].buttons,
                  platform::MB_ICONWARNING | platform::MB_YESNO | platform::MB_DEFBUTTON2);
        EXPECT_EQ(quitRequests, 1);
        EXPECT_EQ(window->SetupRecord, nullptr) << "nothing is loaded";
        EXPECT_NE(window->FrameTune1->Edit2->text(), "42");
        EXPECT_TRUE(window->close());
        EXPECT_EQ(dialogs.shown.size(), 1u) << "no close prompt";
        stop();
        EXPECT_EQ(ReadFile(settingsPath()), settings);

        dialogs.shown.clear();
        quitRequests = 0;
        dialogs.answer(platform::IDYES);
        start();
        ASSERT_FALSE(texts().empty());
        EXPECT_EQ(texts()[0], CopyNotice(folder.path()));
        EXPECT_EQ(quitRequests, 0);
        EXPECT_NE(window->SetupRecord, nullptr);
        EXPECT_EQ(window->FrameTune1->Edit2->text(), "42");
        stop();
    }
    dialogs.shown.clear();
    start();
    for (const QString& text : texts()) EXPECT_NE(text, CopyNotice(folder.path())) << "alone again";
}

// The notice through Qt's own box: Enter takes its default, quitting.
TEST_F(SharedFiles, TheCopyNoticeIsARealBoxWhoseEnterQuits) {
    const platform::InstanceLock other(folder.path());
    RealBoxes boxes(RealBoxes::PressEnter);
    start();
    EXPECT_EQ(boxes.shown, QStringList{U("Внимание: ") + CopyNotice(folder.path())});
    EXPECT_EQ(quitRequests, 1);
    EXPECT_EQ(window->SetupRecord, nullptr);
}

// Another program changed the settings file or the project after the start read it. The close asks
// before writing over it, naming it; No keeps the other program's file (and writes neither file),
// and the close goes on as after a save that failed. Yes writes the window's state over it.
TEST_F(SharedFiles, TheCloseWritesOverAFileAnotherProgramChangedOnlyWhenTheUserSaysSo) {
    const std::string project = folder.file("bench.zkv");
    const struct {
        const char* kind;
        std::string path;
    } files[] = {{"Файл настроек", settingsPath()}, {"Файл проекта", project}};
    for (const auto& file : files) {
        for (const Change& change : kChanges) {
            SCOPED_TRACE(std::string(file.kind) + ", " + change.name);
            WriteFile(settingsPath(), "[Project]\r\nName=" + project + "\r\n");
            WriteFile(project, "[FrameFindDevice]\r\ncbCOM_End=0\r\n");
            dialogs.shown.clear();
            start();
            ASSERT_EQ(ProjectFile.toStdString(), project);
            dialogs.shown.clear();
            window->FrameFindDevice->cbCOM_End->setCurrentIndex(2);
            const std::string theirs = "[FrameFindDevice]\r\ncbCOM_End=4\r\n[Theirs]\r\nKey=1\r\n";
            change.make(file.path, theirs);
            const std::string settingsBefore = ReadFile(settingsPath());
            const std::string projectBefore = ReadFile(project);

            dialogs.answer(platform::IDYES);  // save; the question and the failure take their defaults
            EXPECT_FALSE(window->close());
            EXPECT_EQ(texts(), (std::vector<QString>{kClosePrompt, ChangedQuestion(file.kind, file.path),
                                                     RefusedAtClose(file.kind, file.path)}));
            ASSERT_EQ(dialogs.shown.size(), 3u);
            const ShownDialog& question = dialogs.shown[1];
            EXPECT_EQ(question.caption, U("Подтвердите операцию!"));
            EXPECT_EQ(question.buttons,
                      platform::MB_ICONWARNING | platform::MB_YESNO | platform::MB_DEFBUTTON2);
            EXPECT_EQ(ReadFile(file.path), theirs);
            EXPECT_EQ(ReadFile(settingsPath()), settingsBefore);
            EXPECT_EQ(ReadFile(project), projectBefore);
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(quitRequests, 0);

            dialogs.shown.clear();
            dialogs.answer(platform::IDYES);  // save
            dialogs.answer(platform::IDYES);  // write over it
            EXPECT_TRUE(window->close());
            EXPECT_EQ(texts(), (std::vector<QString>{kClosePrompt, ChangedQuestion(file.kind, file.path)}));
            EXPECT_EQ(platform::TMemIniFile(Q(project)).ReadString("FrameFindDevice", "cbCOM_End", ""), "2");
            EXPECT_EQ(platform::TMemIniFile(Q(file.path)).ReadString("Theirs", "Key", ""), "1")
                << "keys the window does not write stay";
            stop();
            quitRequests = 0;
        }
    }
}

// A settings file that another copy made after this one started without any is asked for; a file
// that another program removed is no question: writing it anew writes over nothing.
TEST_F(SharedFiles, AFileMadeSinceTheStartIsAskedForAndARemovedOneIsNot) {
    start();
    dialogs.shown.clear();
    const std::string theirs = "[FrameFindDevice]\r\ncbCOM_End=4\r\n";
    WriteFile(settingsPath(), theirs);
    dialogs.answer(platform::IDYES);  // save; the question and the failure take their defaults
    EXPECT_FALSE(window->close());
    EXPECT_EQ(texts(), (std::vector<QString>{kClosePrompt, ChangedQuestion("Файл настроек", settingsPath()),
                                             RefusedAtClose("Файл настроек", settingsPath())}));
    EXPECT_EQ(ReadFile(settingsPath()), theirs);
    stop();

    start();
    std::filesystem::remove(settingsPath());
    dialogs.shown.clear();
    dialogs.answer(platform::IDYES);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(texts(), std::vector<QString>{kClosePrompt});
    EXPECT_EQ(platform::TMemIniFile(Q(settingsPath())).ReadString("Project", "Name", ""), "zkvdesk.ini");
}

// Opening a project reads the settings file's two lists again, but only a project that opens takes
// the place of the settings file's other sections: after one that does not open, the window still
// holds what it read at the start, and another program's change since is still asked for.
TEST_F(SharedFiles, AProjectThatDoesNotOpenLeavesTheSettingsFileAsTheStartReadIt) {
    WriteFile(settingsPath(), "[FrameFindDevice]\r\ncbCOM_End=0\r\n");
    WriteFile(folder.file("letter.zkv"), "Dear user,\r\nthis is a letter.\r\n");
    start();
    const std::string theirs = "[FrameFindDevice]\r\ncbCOM_End=4\r\n";
    WriteFile(settingsPath(), theirs);
    for (const char* name : {"letter.zkv", "gone.zkv"}) {
        dialogs.answerFile(Q(folder.file(name)));
        window->N4Click();
        ASSERT_EQ(ProjectFile.toStdString(), settingsPath()) << name;
    }
    dialogs.shown.clear();
    dialogs.answer(platform::IDYES);
    EXPECT_FALSE(window->close());
    EXPECT_EQ(texts(), (std::vector<QString>{kClosePrompt, ChangedQuestion("Файл настроек", settingsPath()),
                                             RefusedAtClose("Файл настроек", settingsPath())}));
    EXPECT_EQ(ReadFile(settingsPath()), theirs);
}

// The start read the settings file (the project's name, the two lists) even when the project it
// names does not open: another program's change to it since is asked for at the close too.
TEST_F(SharedFiles, AProjectThatDoesNotOpenAtTheStartLeavesTheSettingsFileAsTheStartReadIt) {
    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
    } projects[] = {
        {"no ini file",
         [](const std::string& path) { WriteFile(path, "Dear user,\r\nthis is a letter.\r\n"); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const auto& project : projects) {
        SCOPED_TRACE(project.name);
        const std::string path = folder.file(std::string(project.name) + ".zkv");
        project.make(path);
        WriteFile(settingsPath(), "[Project]\r\nName=" + path + "\r\n");
        start();
        ASSERT_EQ(ProjectFile.toStdString(), path);
        const std::string theirs = "[Project]\r\nName=" + path + "\r\n[FrameFindDevice]\r\ncbCOM_End=4\r\n";
        ASSERT_TRUE(platform::ReplaceFile(settingsPath(), theirs));
        dialogs.shown.clear();
        dialogs.answer(platform::IDYES);  // save; the question and the failure take their defaults
        EXPECT_FALSE(window->close());
        EXPECT_EQ(texts(),
                  (std::vector<QString>{kClosePrompt, ChangedQuestion("Файл настроек", settingsPath()),
                                        RefusedAtClose("Файл настроек", settingsPath())}));
        EXPECT_EQ(ReadFile(settingsPath()), theirs);
        stop();
    }
}

// The same through Qt's own boxes: Enter on the question keeps the other program's file, and Enter
// on the failure keeps the window open.
TEST_F(SharedFiles, TheChangedFileQuestionIsARealBoxWhoseEnterKeepsTheOtherProgramsFile) {
    WriteFile(settingsPath(), "[FrameFindDevice]\r\ncbCOM_End=0\r\n");
    start();
    dialogs.shown.clear();
    const std::string theirs = "[FrameFindDevice]\r\ncbCOM_End=4\r\n";
    ASSERT_TRUE(platform::ReplaceFile(settingsPath(), theirs));
    RealBoxes boxes([](QMessageBox* box) {
        if (box->text() == kClosePrompt) {
            RealBoxes::Click(box, QMessageBox::YesRole);
        } else {
            RealBoxes::PressEnter(box);
        }
    });
    EXPECT_FALSE(window->close());
    EXPECT_EQ(boxes.shown,
              (QStringList{": " + kClosePrompt,
                           U("Подтвердите операцию!: ") + ChangedQuestion("Файл настроек", settingsPath()),
                           U("Ошибка: ") + RefusedAtClose("Файл настроек", settingsPath())}));
    EXPECT_EQ(ReadFile(settingsPath()), theirs);
    EXPECT_TRUE(window->isVisible());
}

// "Сохранить проект" onto the project this window read, after another program changed it, asks the
// question that names it instead of the plain one; a file it wrote itself is no change. A settings
// file another program changed is asked for too, and No saves nothing.
TEST_F(SharedFiles, SaveProjectAsksBeforeWritingOverAFileChangedSinceTheWindowReadIt) {
    const std::string project = folder.file("bench.zkv");
    WriteFile(project, "[FrameTune1]\r\nEdit2=first\r\n");
    start();
    dialogs.answerFile(Q(project));
    window->N4Click();
    ASSERT_EQ(ProjectFile.toStdString(), project);
    window->FrameTune1->Edit2->setText("mine");

    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        const std::string theirs = "[FrameTune1]\r\nEdit2=" + std::string(change.name) + "\r\n";
        change.make(project, theirs);
        dialogs.shown.clear();
        saveAs(project);  // the question takes its default, No
        EXPECT_EQ(texts(), std::vector<QString>{ChangedQuestion("Файл проекта", project)});
        EXPECT_EQ(ReadFile(project), theirs);

        dialogs.shown.clear();
        saveAs(project, {platform::IDYES});
        EXPECT_EQ(texts(), std::vector<QString>{ChangedQuestion("Файл проекта", project)});
        EXPECT_EQ(platform::TMemIniFile(Q(project)).ReadString("FrameTune1", "Edit2", ""), "mine");

        dialogs.shown.clear();
        saveAs(project, {platform::IDYES});
        EXPECT_EQ(texts(), std::vector<QString>{U("Переписать файл ?")}) << "its own save is no change";
    }

    const std::string theirs = "[Doc_MP]\r\nsg_MP_str0=ГОСТ 8.092-73\r\n";
    WriteFile(settingsPath(), theirs);
    dialogs.shown.clear();
    saveAs(folder.file("new.zkv"));
    EXPECT_EQ(texts(), std::vector<QString>{ChangedQuestion("Файл настроек", settingsPath())});
    EXPECT_EQ(ReadFile(settingsPath()), theirs);
    EXPECT_FALSE(std::filesystem::exists(folder.file("new.zkv")));
    EXPECT_EQ(ProjectFile.toStdString(), project);
}

// Without a settings file that can be written no project can be saved anywhere: the message names
// the settings file, as the close's does.
TEST_F(SharedFiles, SaveProjectNamesTheSettingsFileWhenItCannotBeWritten) {
    const testing_support::LockedFolder locked(folder.file("exe"), "zkvdesk.ini", "[Other]\r\nKey=kept\r\n");
    platform::SetExecutablePathOverride(Q(locked.path() + "/zkvdesk"));
    start();
    dialogs.shown.clear();
    const std::string project = folder.file("bench.zkv");
    {
        testing_support::ObeyFilePermissions obey;
        saveAs(project);
    }
    EXPECT_EQ(texts(),
              std::vector<QString>{U("Невозможно сохранить проект!\nНе удалось записать файл настроек\n") +
                                   Q(locked.file())});
    EXPECT_EQ(dialogs.shown.back().caption, U("Ошибка"));
    EXPECT_FALSE(std::filesystem::exists(project));
    EXPECT_EQ(ReadFile(locked.file()), "[Other]\r\nKey=kept\r\n");
}

// A project whose name is as long as the folder takes (125 Cyrillic letters and ".zkv", 254 bytes)
// is saved, opened and saved over.
TEST_F(SharedFiles, AProjectWithTheLongestNameIsSavedOpenedAndSavedOver) {
    start();
    std::string name;
    for (int n = 0; n < 125; ++n) name += "Ж";
    name += ".zkv";
    const std::string project = folder.file(name);
    window->FrameTune1->Edit2->setText("first");
    saveAs(project);
    ASSERT_EQ(ProjectFile.toStdString(), project)
        << testing_support::Visible(texts().empty() ? "" : texts()[0].toStdString());
    EXPECT_EQ(window->windowTitle(), U(kMainCaption) + "    " + Q(name));

    window->FrameTune1->Edit2->setText("changed");
    dialogs.answerFile(Q(project));
    window->N4Click();
    EXPECT_EQ(window->FrameTune1->Edit2->text(), "first");
    window->FrameTune1->Edit2->setText("second");
    dialogs.shown.clear();
    saveAs(project, {platform::IDYES});
    EXPECT_EQ(texts(), std::vector<QString>{U("Переписать файл ?")});
    EXPECT_EQ(platform::TMemIniFile(Q(project)).ReadString("FrameTune1", "Edit2", ""), "second");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2)
        << "no temporary is left";
}

// A copy of the program's folder (a second bench, a new version beside the old) starts from the
// state its settings file holds and saves it there, never into the folder it was copied from.
TEST_F(SharedFiles, ACopiedProgramFolderKeepsToItsOwnSettingsFile) {
    start();
    window->FrameTune1->Edit2->setText("bench A");
    dialogs.answer(platform::IDYES);
    ASSERT_TRUE(window->close());
    stop();

    const testing_support::TempFolder copy;
    std::filesystem::copy_file(settingsPath(), copy.file("zkvdesk.ini"));
    platform::SetExecutablePathOverride(Q(copy.file("zkvdesk")));
    start();
    EXPECT_EQ(ProjectFile.toStdString(), copy.file("zkvdesk.ini"));
    EXPECT_EQ(window->FrameTune1->Edit2->text(), "bench A");
    window->FrameTune1->Edit2->setText("bench B");
    dialogs.answer(platform::IDYES);
    ASSERT_TRUE(window->close());
    stop();
    EXPECT_EQ(platform::TMemIniFile(Q(settingsPath())).ReadString("FrameTune1", "Edit2", ""), "bench A");
    EXPECT_EQ(platform::TMemIniFile(Q(copy.file("zkvdesk.ini"))).ReadString("FrameTune1", "Edit2", ""),
              "bench B");
}

// Settings files written before the settings file named itself by its bare name hold an absolute
// path: another folder's settings file (the folder this one was copied from) gives way to this
// folder's own; a project elsewhere is opened as before.
TEST_F(SharedFiles, AStoredProjectNameIsTakenAsTheSettingsFileMeantIt) {
    const testing_support::TempFolder original;
    const testing_support::TempFolder projects;
    WriteFile(original.file("zkvdesk.ini"), "[Project]\r\nName=" + original.file("zkvdesk.ini") +
                                                "\r\n[FrameTune1]\r\nEdit2=original folder\r\n");
    WriteFile(projects.file("bench.zkv"), "[FrameTune1]\r\nEdit2=bench project\r\n");
    WriteFile(projects.file("zkvdesk.ini"), "[FrameTune1]\r\nEdit2=project named so\r\n");
    const struct {
        std::string stored;
        std::string opened;
        const char* edit;
    } cases[] = {
        {original.file("zkvdesk.ini"), settingsPath(), "own"},
        {settingsPath(), settingsPath(), "own"},
        {"zkvdesk.ini", settingsPath(), "own"},
        {"", settingsPath(), "own"},
        {folder.file("gone.zkv"), settingsPath(), "own"},
        {projects.file("bench.zkv"), projects.file("bench.zkv"), "bench project"},
        {projects.file("zkvdesk.ini"), projects.file("zkvdesk.ini"), "project named so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteFile(settingsPath(), "[Project]\r\nName=" + c.stored + "\r\n[FrameTune1]\r\nEdit2=own\r\n");
        start();
        EXPECT_EQ(ProjectFile.toStdString(), c.opened);
        EXPECT_EQ(window->FrameTune1->Edit2->text(), c.edit);
        stop();
    }
}

}  // namespace
