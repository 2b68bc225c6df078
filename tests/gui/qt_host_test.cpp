#include <gtest/gtest.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWidget>
#include <functional>

#include "core/forum/sign_in.h"
#include "core/forum_test_env.h"
#include "forum_world.h"
#include "gui/host/application_setup.h"
#include "gui/host/qt_host.h"
#include "gui/host/qt_translation.h"
#include "gui/host/slide_notice.h"
#include "gui/host/text_convert.h"
#include "support/temp_dir.h"
#include "wait_for.h"

namespace lanyue::test {
namespace {

// Starts a copy of `sleep` under the file name `name`; with `asUser`, as that user
// (only root may do that).
class NamedSleeper {
public:
    NamedSleeper(const TempDir& dir, const QString& name, const QString& asUser = {}) {
        QString path = QString::fromStdString(dir.File(name.toStdString()));
        QFile::copy("/bin/sleep", path);
        const auto everyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                              QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
        QFile::setPermissions(path, everyone);
        QFile::setPermissions(QString::fromStdString(dir.Path().string()), everyone);
        if (asUser.isEmpty()) {
            process_.start(path, {"30"});
        } else {
            process_.start("/usr/sbin/runuser", {"-u", asUser, "--", path, "30"});
        }
        process_.waitForStarted();
    }
    // A terminating runuser passes the signal on to the sleeper it started; killed, it would
    // leave that sleeper behind.
    ~NamedSleeper() {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

private:
    QProcess process_;
};

// A window that keeps itself when closed (a download left running).
class KeptWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override {
        setAttribute(Qt::WA_DeleteOnClose, false);
        QWidget::closeEvent(event);
    }
};

// A window that refuses to close.
class StubbornWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// The modal wait ends when the window closes or goes, never when it only hides (to the tray).
TEST(QtHost, OpenWindowWaitsForTheWindowToCloseNotToHide) {
    QtHost host;
    QWidget over;
    over.show();
    {
        QPointer<QWidget> window = new QWidget;
        bool hiddenStillModal = false;
        QTimer::singleShot(50, window, [&] {
            window->hide();
            QTimer::singleShot(100, window, [&] {
                hiddenStillModal = !window.isNull();
                window->close();
            });
        });
        host.OpenWindow(window, {.over = &over});
        EXPECT_TRUE(hiddenStillModal);
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); })) << "closing deletes it";
    }
    {
        QPointer<KeptWindow> window = new KeptWindow;
        QTimer::singleShot(50, window, [&] { window->close(); });
        host.OpenWindow(window, {});
        ASSERT_FALSE(window.isNull()) << "its close handler keeps it";
        EXPECT_FALSE(window->isVisible());
        delete window;
    }
    {
        QPointer<StubbornWindow> window = new StubbornWindow;
        int tries = 0;
        std::function<void()> tryClose = [&] {
            if (++tries == 3) {
                delete window;  // gone is also the end
                return;
            }
            window->close();
            QTimer::singleShot(50, tryClose);
        };
        QTimer::singleShot(50, tryClose);
        host.OpenWindow(window, {});
        EXPECT_EQ(tries, 3) << "a refused close does not end the wait";
    }
}

// A dialog's accept() ends the wait as a close does; a window that is not modal returns at once,
// and its first step runs from the event loop once it is up.
TEST(QtHost, OpenWindowEndsWithADialogAndRunsTheFirstStepOnceUp) {
    QtHost host;
    {
        QPointer<QDialog> dialog = new QDialog;
        QTimer::singleShot(50, dialog, [&] { dialog->accept(); });
        host.OpenWindow(dialog, {});
        ASSERT_TRUE(WaitFor([&] { return dialog.isNull(); })) << "an ended dialog is deleted";
    }
    {
        QPointer<QWidget> window = new QWidget;
        bool shownWhenOpened = false;
        bool opened = false;
        host.OpenWindow(window, {.modality = Qt::NonModal, .opened = [&] {
                                     opened = true;
                                     shownWhenOpened = window->isVisible();
                                 }});
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(opened) << "the first step waits for the event loop";
        ASSERT_TRUE(WaitFor([&] { return opened; }));
        EXPECT_TRUE(shownWhenOpened);
        window->close();
        ASSERT_TRUE(WaitFor([&] { return window.isNull(); }));
    }
}

// Opening a window over another (hidden, as the main window is while a model window is up)
// keeps the widgets of both as they were: no native window of its own for every button.
TEST(QtHost, OpeningAWindowOverAnotherTurnsNoWidgetNative) {
    QtHost host;
    QWidget main;
    main.resize(300, 200);
    auto* button = new QPushButton(QStringLiteral("按钮"), &main);
    main.show();
    main.hide();
    for (bool child : {true, false}) {
        SCOPED_TRACE(child ? "a window of the main window" : "a window of its own");
        auto* window = new QWidget(child ? &main : nullptr, Qt::Window);
        auto* inside = new QPushButton(QStringLiteral("确定"), window);
        bool insideNative = true;
        QTimer::singleShot(50, window, [&] {
            insideNative = inside->internalWinId() != 0;
            window->close();
        });
        host.OpenWindow(window, {.over = &main});
        EXPECT_EQ(button->internalWinId(), 0u);
        EXPECT_FALSE(insideNative);
    }
}

TEST(QtHost, ProcessNamesAreExactFileNamesFromAnyFolder) {
    QtHost host;
    EXPECT_EQ(host.OwnFileName(), "lanyue_gui_tests");
    EXPECT_TRUE(host.ProcessNames().contains(host.OwnFileName()));

    // a name no other process on this machine carries
    const QString name = QString("lanyue-probe-%1").arg(QCoreApplication::applicationPid());
    TempDir first;
    TempDir second;
    NamedSleeper one(first, name);
    NamedSleeper otherCase(first, name.toUpper());
    NamedSleeper longer(first, name + "-old");
    EXPECT_EQ(host.ProcessNames().count(name), 1);
    EXPECT_TRUE(host.ProcessNames().contains(name.toUpper()));
    NamedSleeper sameNameElsewhere(second, name);
    EXPECT_EQ(host.ProcessNames().count(name), 2);
}

// On a shared machine another person's copy of the program is not this user's instance.
TEST(QtHost, ProcessNamesAreThoseOfThisUserOnly) {
    if (geteuid() != 0) GTEST_SKIP() << "starting another user's process needs root";
    QtHost host;
    const QString name = QString("lanyue-other-%1").arg(QCoreApplication::applicationPid());
    TempDir folder;
    NamedSleeper theirs(folder, name, "nobody");
    NamedSleeper ours(folder, name);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return QProcess::execute("pgrep", {"-u", "nobody", "-f", name}) == 0;
    }));
    EXPECT_EQ(host.ProcessNames().count(name), 1);
}

// Qt's save dialog and its overwrite question speak Chinese like the rest of the program.
TEST(QtTranslation, QtOwnDialogTextsAreChinese) {
    const std::unique_ptr<QTranslator> translator = LoadQtChineseTranslation();
    ASSERT_NE(translator, nullptr) << "Qt's Chinese translation is not installed (qt6-translations-l10n)";
    QCoreApplication::installTranslator(translator.get());
    const QString saveAs = QFileDialog::tr("Save As");
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCoreApplication::removeTranslator(translator.get());
    EXPECT_NE(saveAs, "Save As");
    EXPECT_TRUE(saveAs.contains(QStringLiteral("另存为"))) << saveAs.toStdString();
    EXPECT_NE(cancel, "Cancel");
}

// The program's locale is Chinese, whatever the desktop's, and the save dialog's list writes its
// dates and sizes in it (here the session is in the C locale, which would give "14 Dec" and "KiB").
TEST(QtTranslation, TheProgramsLocaleIsChineseAndTheFileDialogUsesIt) {
    const std::unique_ptr<QTranslator> translator = SetUpApplication();
    EXPECT_EQ(QLocale().language(), QLocale::Chinese);
    EXPECT_EQ(QLocale().territory(), QLocale::China);
    EXPECT_TRUE(QLocale().toString(QDate(2013, 11, 22), QLocale::LongFormat).contains(QStringLiteral("年")));
    EXPECT_TRUE(QLocale().dayName(1).contains(QStringLiteral("星期"))) << QLocale().dayName(1).toStdString();

    TempDir dir;
    const QString file = QString::fromStdString(dir.File("MI2_3.11.22_4.1.zip"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(7030, 'z'));
    }
    ASSERT_TRUE(QDir(QString::fromStdString(dir.Path().string())).mkdir("Lanyue"));
    const QFileInfo info(file);
    QString size, date, folderType;
    bool datesWhole = false;
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* list = dialog->findChild<QTreeView*>("treeView");
        if (list != nullptr) {
            QAbstractItemModel* model = list->model();
            const auto row = [&](const QString& name) {
                const QModelIndexList found = model->match(model->index(0, 0, list->rootIndex()),
                                                           Qt::DisplayRole, name, 1, Qt::MatchExactly);
                return found.isEmpty() ? QModelIndex() : found[0];
            };
            WaitFor([&] { return row(info.fileName()).isValid() && row("Lanyue").isValid(); });
            size = row(info.fileName()).siblingAtColumn(1).data().toString();
            date = row(info.fileName()).siblingAtColumn(3).data().toString();
            folderType = row("Lanyue").siblingAtColumn(2).data().toString();
            // the date column is as wide as its longest date, not cut short
            const QAbstractItemView* view = list;  // QTreeView keeps sizeHintForColumn protected
            datesWhole =
                WaitFor([&] { return list->header()->sectionSize(3) >= view->sizeHintForColumn(3); }, 1000);
        }
        dialog->reject();
    });
    QtHost host;
    SaveDialogRequest request;
    request.initialFolder = QString::fromStdString(dir.Path().string());
    (void)host.SaveFileDialog(nullptr, request);
    EXPECT_EQ(date,
              QLocale(QLocale::Chinese, QLocale::China).toString(info.lastModified(), QLocale::ShortFormat));
    EXPECT_EQ(size, QLocale(QLocale::Chinese, QLocale::China)
                        .formattedDataSize(7030, 1, QLocale::DataSizeTraditionalFormat));
    EXPECT_FALSE(size.contains("KiB"));
    EXPECT_EQ(folderType.toStdString(), "文件夹");
    EXPECT_TRUE(datesWhole);
    if (translator) QCoreApplication::removeTranslator(translator.get());
}

// The new program is started as a file, never as a shell command line; the old program and the
// batch file go only once it has started.
TEST(QtHost, ReplaceProgramStartsTheFileThenRemovesExactlyTheOldOne) {
    TempDir dir;
    const auto file = [&dir](const char* name, const QByteArray& text, bool executable) {
        const QString path = QString::fromStdString(dir.File(name));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(text);
        out.close();
        if (executable) QFile::setPermissions(path, out.permissions() | QFileDevice::ExeOwner);
        return path;
    };
    const QString newProgram = file("新 版本 $(touch injected).exe", "#!/bin/sh\ntouch \"$0.ran\"\n", true);
    const QString old = file("lanyue", "old", true);
    const QString neighbour = file("lanyue 2", "another program", true);
    const QString batch = file("DEL.bat", "@echo off", false);
    const QString unstartable = file("broken.exe", "not a program", false);

    QtHost host;
    EXPECT_FALSE(host.ReplaceProgram(unstartable, old, batch));
    EXPECT_TRUE(QFile::exists(old));
    EXPECT_TRUE(QFile::exists(batch));

    ASSERT_TRUE(host.ReplaceProgram(newProgram, old, batch));
    EXPECT_TRUE(WaitFor([&] { return QFile::exists(newProgram + ".ran"); }));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(batch));
    EXPECT_TRUE(QFile::exists(neighbour));
    EXPECT_TRUE(QFile::exists(newProgram));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("injected"))));
}

TEST(SlideNotice, WidthFollowsTheGbByteLength) {
    EXPECT_EQ(SlideNoticeSize("12345678901234567890"), QSize(218, 52));
    EXPECT_EQ(SlideNoticeSize("下载文本已复制到剪切"), QSize(218, 52));
    EXPECT_EQ(SlideNoticeSize("下载文本已复制到剪切板"), QSize(234, 52));
    EXPECT_EQ(SlideNoticeSize("软件已是最新版本"), QSize(184, 52));
    EXPECT_EQ(SlideNoticeSize(""), QSize(50, 52));
}

QWidget* NoticeWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "SlideNotice") return w;
    return nullptr;
}

TEST(SlideNotice, RealWindowAnimatesAndGoes) {
    QtHost host;
    for (SlideClose closing : {SlideClose::Fade, SlideClose::Shrink}) {
        QSize seen;
        bool shown = false;
        QTimer::singleShot(250, [&] {
            if (QWidget* w = NoticeWindow()) {
                seen = w->size();
                shown = w->isVisible();
            }
        });
        host.SlideNotice("下载文本已复制到剪切", 500, closing, {255, 16711680});
        EXPECT_EQ(seen, QSize(218, 52));
        EXPECT_TRUE(shown);
        QApplication::processEvents();
        EXPECT_EQ(NoticeWindow(), nullptr);
    }
}

// A message box without a title of its own carries the default caption and opens over the
// middle of the window that asked, wherever that window stands.
TEST(QtHost, MessageBoxesTakeTheDefaultCaptionAndCentreOnTheirWindow) {
    QtHost host;
    QWidget window;
    window.setGeometry(700, 400, 500, 300);
    window.show();
    QString title;
    QPoint centre;
    int width = 0;
    int titleRoom = 0;
    bool textWhole = false;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            centre = box->frameGeometry().center();
            width = box->width();
            titleRoom = box->fontMetrics().horizontalAdvance(title) + 160;
            auto* text = box->findChild<QLabel*>("qt_msgbox_label");
            textWhole = text != nullptr && text->width() >= text->sizeHint().width();
            box->accept();
        }
    });
    host.MessageBox(&window, "请选择保存位置!", MessageFlags::Ok, QString());
    EXPECT_EQ(title, "信息：");
    // A title bar with an icon and three buttons still shows the whole title; the text is whole.
    EXPECT_GE(width, titleRoom);
    EXPECT_TRUE(textWhole);
    const QPoint expected = window.frameGeometry().center();
    EXPECT_LE((centre - expected).manhattanLength(), 4) << centre.x() << "," << centre.y();
}

// A box asked by a window not shown yet stands over the window that one stands on.
TEST(QtHost, MessageBoxesOfAHiddenWindowStandOverItsOwner) {
    QtHost host;
    QWidget owner;
    owner.setGeometry(300, 150, 400, 300);
    owner.show();
    QWidget asking(&owner, Qt::Window);  // not shown yet
    const QString title = QStringLiteral("墨川   提示你");
    QRect box;
    QTimer::singleShot(50, [&] {
        if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box = shown->frameGeometry();
            shown->accept();
        }
    });
    host.MessageBox(&asking, "好", MessageFlags::Ok, title);
    ASSERT_FALSE(box.isNull());
    EXPECT_LE((box.center() - owner.frameGeometry().center()).manhattanLength(), 4)
        << box.x() << "," << box.y();
}

// Where the desktop has no program for a file (here: no launcher on the path), opening it
// says so in a box that names the file's folder and name.
TEST(QtHost, AFileNothingCanOpenIsShownByFolderAndName) {
    TempDir dir;
    const QString file = QString::fromStdString(dir.File("小米手机助手.zip"));
    QFile(file).open(QIODevice::WriteOnly);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(dir.Path().string()));
    QtHost host;
    QString shown;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    host.OpenFile(file);
    qputenv("PATH", oldPath);
    EXPECT_EQ(shown, NoProgramToOpenText(file));
    EXPECT_TRUE(shown.contains(QString::fromStdString(dir.Path().string()))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("文件名：小米手机助手.zip")) << shown.toStdString();
    EXPECT_TRUE(NoProgramToOpenText(QString::fromStdString(dir.Path().string()))
                    .startsWith("没有可以打开此文件夹的程序"));
}

// The forum's answer to a sign-in goes into a message box as it came: a link or a picture in it
// is shown as its characters, and nothing in the box can open the system browser.
TEST(QtHost, MessageBoxesShowPageMarkupAsText) {
    ScopedDataHome home;
    ForumWorld world;
    ScopedEndpoints endpoints(world.Addresses());
    world.SetSignInReply(
        "<div class=\"c\"><a href=\"http://evil.example/\">领奖</a><img src=\"http://evil.example/x.png\">"
        "签到成功！</div>");
    world.SignInWithWebAccess();
    const SignInResult answer = OneClickSignIn();
    ASSERT_TRUE(answer.showMessage);
    const QString text = ToQString(answer.text);
    ASSERT_EQ(text, QString::fromUtf8("<a href=\"http://evil.example/\">领奖</a>"
                                      "<img src=\"http://evil.example/x.png\">签到成功"));

    QtHost host;
    QWidget window;
    window.show();
    Qt::TextFormat boxFormat = Qt::AutoText;
    Qt::TextFormat labelFormat = Qt::AutoText;
    QString shown;
    QTimer::singleShot(50, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxFormat = box->textFormat();
            if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
                labelFormat = label->textFormat();
                shown = label->text();
            }
            box->accept();
        }
    });
    host.MessageBox(&window, text, MessageFlags::Ok, ToQString(SignInMessageTitle()));
    EXPECT_EQ(boxFormat, Qt::PlainText);
    EXPECT_EQ(labelFormat, Qt::PlainText);  // a label that draws no markup opens no link
    EXPECT_EQ(shown, text);
}

}  // namespace
}  // namespace lanyue::test
