// Where the real dialogs open, in a program prepared as the suite's programs
// are (its window fitting included), on a screen of the size AMB_TEST_SCREEN
// gives ("1024x768" unless given; the suite runs it at 800x480 too): a box
// over the window it concerns, a box whose call names none over the active
// window (the main window when that one is minimized), a box without any
// window centred on the screen, and every box
// whole on the screen, however long its text or its words.
#include "Dialogs.h"
#include "ItalianApplication.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace amb;

namespace {

struct Shown
{
    QRect frame;
    QString text;
    QString details;
    QRect frameWithDetails;
};

// What the next box or dialog shows once it is on the screen; then closes it.
Shown nextShown(const std::function<void()> &show)
{
    Shown shown;
    onNextModal([&shown](QWidget *dialog) {
        shown.frame = dialog->frameGeometry();
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            shown.text = box->text();
            shown.details = box->detailedText();
            const auto buttons = box->buttons();
            for (QAbstractButton *button : buttons) {
                if (box->buttonRole(button) == QMessageBox::ActionRole) {
                    button->click();
                    shown.frameWithDetails = box->frameGeometry();
                }
            }
        }
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    show();
    return shown;
}

Shown nextBox(const QString &text, QWidget *parent)
{
    return nextShown([&] {
        ui::showMessage(text, QString(), ui::Icon::Question, ui::Button::Yes | ui::Button::No, ui::Button::Yes,
                        parent);
    });
}

// The screen the test runs on: AMB_TEST_SCREEN ("800x480"), 1024x768
// unless given.
QSize screenSize()
{
    const QList<QByteArray> given = qgetenv("AMB_TEST_SCREEN").split('x');
    if (given.size() == 2 && given[0].toInt() > 0 && given[1].toInt() > 0)
        return QSize(given[0].toInt(), given[1].toInt());
    return QSize(1024, 768);
}

QRect screenArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

bool centredOn(const QRect &inner, const QRect &outer)
{
    const QPoint offset = inner.center() - outer.center();
    return qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1;
}

QString describe(const QRect &rect)
{
    return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

// A window of the program, shown where the test puts it, with a box of text
// inside to give as a box's parent.
struct ProgramWindow
{
    QWidget window;
    QLineEdit *field = nullptr;

    explicit ProgramWindow(const QRect &place)
    {
        window.setWindowTitle(QStringLiteral("Backup"));
        auto *layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.setGeometry(place);
    }
};

} // namespace

class TestBoxPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        prepareItalianApplication(*qApp, QStringLiteral("Torvane"));
        ui::Dialogs::install(nullptr);
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), screenSize());
    }

    // Without a window yet (at start, or from work that has none), a box
    // and a dialog open centred on the screen.
    void withoutAWindowCentredOnTheScreen_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("question") << "box";
        QTest::newRow("text asked") << "input";
    }
    void withoutAWindowCentredOnTheScreen()
    {
        QFETCH(QString, what);
        const Shown shown = nextShown([&what] {
            if (what == QLatin1String("box")) {
                ui::askYesNo(QStringLiteral("Si desidera creare il file di Backup?"), QStringLiteral("Torvane"),
                             ui::Icon::Question, ui::Button::Yes, nullptr);
            } else {
                QString text;
                ui::Dialogs::current().inputText(nullptr, QStringLiteral("Nome"), QStringLiteral("Nome del file:"),
                                                 &text);
            }
        });
        QVERIFY2(centredOn(shown.frame, screenArea()), qPrintable(describe(shown.frame)));
    }

    // A box opens centred over the window it concerns, when given any of
    // its widgets; a window not shown yet counts as none.
    void overTheWindowItConcerns_data()
    {
        QTest::addColumn<QRect>("window");
        QTest::addColumn<bool>("shown");
        const QSize screen = screenSize();
        const QRect bottomRight(screen.width() - 464, screen.height() - 388, 440, 360);
        QTest::newRow("window on the left") << QRect(40, 60, 420, 300) << true;
        QTest::newRow("window at the bottom right") << bottomRight << true;
        QTest::newRow("window not shown yet") << bottomRight << false;
    }
    void overTheWindowItConcerns()
    {
        QFETCH(QRect, window);
        QFETCH(bool, shown);
        ProgramWindow program(window);
        if (shown) {
            program.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&program.window));
        }
        const Shown box = nextBox(QStringLiteral("Il File di Backup verrà sovrascritto. Continuare comunque?"),
                                  program.field);
        const QRect over = shown ? program.window.frameGeometry() : screenArea();
        QVERIFY2(centredOn(box.frame, over), qPrintable(describe(box.frame) + " over " + describe(over)));
    }

    // A box over a window at the screen's edge stays whole on the screen.
    void overAWindowAtTheEdgeWholeOnTheScreen()
    {
        ProgramWindow program(QRect(screenSize().width() - 124, screenSize().height() - 88, 120, 80));
        program.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&program.window));
        const Shown box = nextBox(QStringLiteral("Si desidera creare il file di Backup?"), &program.window);
        QVERIFY2(screenArea().contains(box.frame), qPrintable(describe(box.frame)));
    }

    // A box whose call names no window opens over the active window, not
    // over the main window behind it, nor centred on the screen away from
    // what the user looks at.
    void withoutAParentOverTheActiveWindow_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("activeMinimized");
        QTest::newRow("question") << "box" << false;
        QTest::newRow("text asked") << "input" << false;
        // With the active window out of sight, the main window is what the
        // user looks at.
        QTest::newRow("question, the active window minimized") << "box" << true;
    }
    void withoutAParentOverTheActiveWindow()
    {
        QFETCH(QString, what);
        QFETCH(bool, activeMinimized);
        const QSize screen = screenSize();
        QMainWindow main;
        main.setGeometry(24, 40, screen.width() / 3, screen.height() / 3);
        ProgramWindow other(QRect(screen.width() / 2, screen.height() / 2, screen.width() / 3, screen.height() / 3));
        main.show();
        other.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(QTest::qWaitForWindowExposed(&other.window));
        other.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other.window));
        if (activeMinimized) {
            other.window.showMinimized();
            QTRY_VERIFY(other.window.isMinimized());
        }

        const Shown shown = nextShown([&what] {
            if (what == QLatin1String("box")) {
                ui::showMessage(QStringLiteral("Si desidera creare il file di Backup?"), QString(), ui::Icon::Question,
                                ui::Button::Yes | ui::Button::No);
            } else {
                QString text;
                ui::Dialogs::current().inputText(nullptr, QStringLiteral("Nome"), QStringLiteral("Nome del file:"),
                                                 &text);
            }
        });
        const QRect over = activeMinimized ? main.frameGeometry() : other.window.frameGeometry();
        QVERIFY2(centredOn(shown.frame, over), qPrintable(describe(shown.frame) + " over " + describe(over)));
    }

    // A text longer than the screen: the box shows the lines that fit and
    // "…", and the whole text in its details; with them open or closed it
    // stays within the screen, and without a window it is centred on it.
    void longTextWithinTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QStringList lines;
        for (int line = 1; line <= 300; ++line)
            lines << QStringLiteral("Manca il file report/Progetto%1.lst: permesso negato").arg(line);
        QTest::newRow("many lines") << lines.join(QLatin1Char('\n'));
        QTest::newRow("one long paragraph") << QStringLiteral("Archivio danneggiato, pagina illeggibile. ").repeated(900);
    }
    void longTextWithinTheScreen()
    {
        QFETCH(QString, text);
        const Shown box = nextBox(text, nullptr);
        const QRect area = screenArea();
        QVERIFY2(area.contains(box.frame), qPrintable(describe(box.frame)));
        QVERIFY2(centredOn(box.frame, area), qPrintable(describe(box.frame)));
        QVERIFY2(area.contains(box.frameWithDetails), qPrintable(describe(box.frameWithDetails)));
        QCOMPARE(box.details, text);
        QVERIFY(box.text.endsWith(QStringLiteral("\n…")));
        const QString head = box.text.chopped(2);
        QVERIFY(text.startsWith(head));
        // The box uses the screen's height.
        QVERIFY2(head.size() > 1000 * area.height() / 768, qPrintable(QString::number(head.size())));
    }

    // A word wider than the screen (a folder's long name): the box shows
    // it in pieces, one under the other, and whole in its details; with
    // them open or closed the box stays within the screen.
    void aLongWordWithinTheScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a long folder") << QStringLiteral("Impossibile preparare la cartella del programma /srv/")
                                              + QString(5000, u'x') + QStringLiteral(": nome troppo lungo");
        QTest::newRow("a folder named in short")
            << QStringLiteral("Impossibile creare la cartella /srv/") + QString(76, u'x') + QStringLiteral("…")
                   + QString(80, u'y') + QStringLiteral(" (5005 caratteri)");
    }
    void aLongWordWithinTheScreen()
    {
        QFETCH(QString, text);
        const Shown box = nextBox(text, nullptr);
        const QRect area = screenArea();
        QVERIFY2(area.contains(box.frame), qPrintable(describe(box.frame)));
        if (box.text == text) {
            // It fits as it is.
            QVERIFY(box.details.isEmpty());
            return;
        }
        QVERIFY2(area.contains(box.frameWithDetails), qPrintable(describe(box.frameWithDetails)));
        QCOMPARE(box.details, text);
        // Nothing left out: only broken into lines, or cut at the end when
        // too tall.
        QString shown = box.text;
        if (shown.endsWith(QStringLiteral("\n…")))
            shown.chop(2);
        shown.remove(u'\n');
        QVERIFY(!shown.isEmpty());
        QVERIFY(text.startsWith(shown));
    }

    // A text that fits is shown whole, with no details.
    void shortTextWhole()
    {
        const QString text = QStringLiteral("Riga di testo\n").repeated(20).trimmed();
        const Shown box = nextBox(text, nullptr);
        QCOMPARE(box.text, text);
        QVERIFY(box.details.isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // The smallest screen the programs are used on.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    const QSize screen = screenSize();
    file.write(QStringLiteral(R"({"screens": [{"name": "Schermo", "x": 0, "y": 0, "width": %1, "height": %2,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(screen.width())
                   .arg(screen.height())
                   .toUtf8());
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    QApplication app(argc, argv);
    TestBoxPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_boxplacement.moc"
