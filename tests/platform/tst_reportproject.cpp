// Report project files: the text format, and finding them in the report folder.
#include "FileSizeLimit.h"
#include "ProgramFixture.h"
#include "ReportTestSupport.h"

#include <QFile>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

using namespace amb::report;

namespace {
// The smallest valid opening, a [Progetto] section with Formato 1, which the malformed cases below
// build on. Its two lines make the first appended line number 3, and the expected messages count
// from there.
const QByteArray kHead = "[Progetto]\nFormato = 1\n";
} // namespace

using testfiles::FileSizeLimit;

// Each private slot is one QtTest case. A slot ending in _data supplies the rows for the slot of
// the same name without that ending, which then runs once per row.
class TestReportProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenProjectReadsBackTheSame()
    {
        // Starts from the shared invoice fixture and sets values that are easy to lose in a text
        // format: a non-default paper and orientation, newlines, backslashes, the format's own
        // separators, braces, fractional measures and accented characters.
        ReportProject project = invoiceProject();
        project.paper = QPageSize::A5;
        project.orientation = QPageLayout::Landscape;
        // Values that need escaping or are easy to lose.
        project.texts[0].content = QStringLiteral("Riga 1\nRiga 2 con \\ e = e ; e # e {A.B|data} e {{graffe}}");
        project.texts[0].font = {QStringLiteral("DejaVu Serif"), 10.5, true, true};
        project.texts[1].rect = QRectF(12.25, 0, 0.5, 1999.5);
        project.texts[2].content = QStringLiteral("Totale\t{Doc.Totale|2}\nSconto\t5 %");
        // One column for each alignment, so every alignment word is written and read back.
        project.texts[2].columns = {{48.5, Align::Left}, {26, Align::Right}, {12, Align::Center}};
        project.texts[2].captionFont = FontSpec{QStringLiteral("DejaVu Sans"), 8, true, false};
        project.table->grid = false;
        project.table->columns[1].title = QStringLiteral("Quantità àèìòù €");

        QString error;
        // The result of parse tests false on failure and then fills error, which QVERIFY2 prints.
        const auto read = ReportProject::parse(project.serialize(), &error);
        QVERIFY2(read, qPrintable(error));
        // Equality covers every field, so any value the round trip drops fails here.
        QCOMPARE(*read, project);
        // Written twice, the same text: the designer's saves do not drift.
        QCOMPARE(read->serialize(), project.serialize());
    }

    // A project read from a file is written back as the file has it, its
    // comments, spacing, numbers and line ends included, but for what
    // changed: a value changed rewrites its line, one the file lacks follows
    // the part's last key, an object removed goes with its part and one
    // added follows the last of its kind.
    void aFileReadIsWrittenBackButForWhatChanged()
    {
        // Deliberately irregular input: CRLF line ends, a lowercase key, a comma as the decimal
        // mark, trailing spaces, a comment inside a section, and an empty family in Carattere. The
        // comparison below requires that an unchanged project gives back these exact bytes.
        const QByteArray file = "\xEF\xBB\xBF# Prova\r\n[Progetto]\r\nformato=1\r\n\r\n"
                                "[Testo]\r\nNome = Uno\r\nPosizione = 10,5; 20; 30; 1.5   \r\n# il carattere\r\n"
                                "Carattere = ; 9.125\r\n\r\n"
                                "[Testo]\r\nNome = Due\r\nPosizione = 10; 40; 30; 5\r\n\r\n"
                                "[Tabella]\r\nPosizione = 15; 60; 180; 100\r\n[Colonna]\r\nTitolo = A\r\nLarghezza = 12.345\r\n";
        QString error;
        auto project = ReportProject::parse(file, &error);
        QVERIFY2(project, qPrintable(error));
        QCOMPARE(project->serialize(), file);

        // Each edit exercises one rule from the comment above. The new size rewrites the Carattere
        // line. Cornice is absent from the file, so it is added after that part's last key. The
        // second text is removed along with its section, and a new text is appended after the last
        // one. A width is changed and a column is prepended.
        project->texts[0].font.size = 10;
        project->texts[0].frame = true;
        project->texts.removeAt(1);
        TextObject added;
        added.rect = QRectF(20, 20, 80, 8);
        added.content = QStringLiteral("Nuovo");
        project->texts.append(added);
        project->table->columns.first().width = 12.3456;
        project->table->columns.prepend(TableColumn{QStringLiteral("Z"), QString(), 7.25, Align::Right});
        const QByteArray written = project->serialize();
        // In the expected text, the untouched Posizione line keeps its comma and trailing spaces.
        // The rewritten Carattere line spells out the default family. The added text writes every
        // key, defaults included. The prepended column's section comes before column A, and A's
        // width keeps four decimals as 12.3456.
        QCOMPARE(written, QByteArray("\xEF\xBB\xBF# Prova\r\n[Progetto]\r\nformato=1\r\n\r\n"
                                     "[Testo]\r\nNome = Uno\r\nPosizione = 10,5; 20; 30; 1.5   \r\n# il carattere\r\n"
                                     "Carattere = DejaVu Sans; 10\r\nCornice = si\r\n\r\n"
                                     "[Testo]\r\nPosizione = 20; 20; 80; 8\r\nPagine = tutte\r\nCarattere = DejaVu Sans; 9\r\n"
                                     "Allineamento = sinistra\r\nCornice = no\r\nContenuto = Nuovo\r\n\r\n"
                                     "[Tabella]\r\nPosizione = 15; 60; 180; 100\r\n\r\n"
                                     "[Colonna]\r\nTitolo = Z\r\nLarghezza = 7.25\r\nAllineamento = destra\r\nContenuto = \r\n\r\n"
                                     "[Colonna]\r\nTitolo = A\r\nLarghezza = 12.3456\r\n"));
        // The spliced output must also parse back equal to the edited project, not merely match
        // the expected bytes.
        const auto read = ReportProject::parse(written, &error);
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(*read, *project);
    }

    void handWrittenFileIsRead()
    {
        // Hand-written input exercises leniency: a lowercase section name and paper, an uppercase
        // page word, the accented "sì" for yes, and an empty font family.
        const QByteArray text = "\xEF\xBB\xBF# prova\r\n[progetto]\r\nformato=1\r\nfoglio = a4\r\n\r\n[Testo]\r\n"
                                "Posizione = 10,5; 20; 30; 5\r\nPagine = PRIMA E ULTIMA\r\nCarattere = ; 12\r\n"
                                "Cornice = sì\r\n";
        QString error;
        const auto project = ReportProject::parse(text, &error);
        QVERIFY2(project, qPrintable(error));
        QCOMPARE(project->texts.size(), 1);
        QCOMPARE(project->texts[0].rect, QRectF(10.5, 20, 30, 5));
        QCOMPARE(project->texts[0].pages, PageSet::FirstAndLast);
        // An empty family before the semicolon falls back to the default family while keeping the
        // size given after it.
        QCOMPARE(project->texts[0].font.family, FontSpec().family);
        QCOMPARE(project->texts[0].font.size, 12.0);
        QVERIFY(project->texts[0].frame);
        // Without a [Tabella] section the project has no table.
        QVERIFY(!project->table);

        // A text's columns: widths, and alignments where given.
        const auto columns = ReportProject::parse(kHead + "[Testo]\nPosizione = 1; 1; 100; 9\n"
                                                          "Contenuto = a\\tb\\\\tc\nColonne = 70 ;22,5 DESTRA\n",
                                                  &error);
        QVERIFY2(columns, qPrintable(error));
        // In Contenuto, backslash-t reads as a tab and a doubled backslash as one backslash. The
        // file text a\tb\\tc therefore becomes a, tab, b, backslash, t, c.
        QCOMPARE(columns->texts[0].content, QStringLiteral("a\tb\\tc"));
        // "70 ;22,5 DESTRA" shows that spaces around the semicolon are ignored, a comma works as
        // the decimal mark, and the alignment word ignores case. A column without a word is
        // left-aligned.
        QCOMPARE(columns->texts[0].columns, (QList<TextColumn>{{70, Align::Left}, {22.5, Align::Right}}));
    }

    void badFilesAreRefusedWithTheirLine_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");

        // Empty input has no line to blame, so only the missing section is reported.
        QTest::newRow("empty") << QByteArray() << "non contiene la sezione [Progetto]";
        QTest::newRow("binary") << QByteArray("LL\x00\x01\x02", 5) << "non è un file di testo";
        QTest::newRow("not utf-8") << QByteArray(kHead + "[Testo]\nNome = \xE0\xE8\n") << "UTF-8";
        QTest::newRow("other file") << QByteArray("[Testo]\nPosizione = 1; 1; 1; 1\n") << "riga 1: il file non comincia";
        QTest::newRow("no format") << QByteArray("[Progetto]\nFoglio = A4\n") << "riga 1: manca la chiave Formato";
        QTest::newRow("later format") << QByteArray("[Progetto]\nFormato = 2\n") << "riga 2: formato 2 non supportato";
        QTest::newRow("unknown section") << QByteArray(kHead + "[Immagine]\n") << "riga 3: sezione sconosciuta [Immagine]";
        QTest::newRow("unknown key") << QByteArray(kHead + "[Testo]\nPosizione = 1; 1; 1; 1\nColore = rosso\n")
                                     << "riga 5: chiave sconosciuta \"colore\"";
        QTest::newRow("line without key") << QByteArray(kHead + "[Testo]\nsolo testo\n")
                                          << "riga 4: riga senza \"chiave = valore\"";
        QTest::newRow("unclosed section") << QByteArray(kHead + "[Testo\n") << "riga 3: sezione senza";
        QTest::newRow("three measures") << QByteArray(kHead + "[Testo]\nPosizione = 1; 2; 3\n") << "riga 4: la posizione vuole";
        QTest::newRow("not a number") << QByteArray(kHead + "[Testo]\nPosizione = 1; due; 3; 4\n")
                                      << "riga 4: misura non valida \"due\"";
        QTest::newRow("negative") << QByteArray(kHead + "[Testo]\nPosizione = -1; 2; 3; 4\n") << "riga 4: misura non valida";
        QTest::newRow("zero width") << QByteArray(kHead + "[Testo]\nPosizione = 1; 2; 0; 4\n") << "riga 4: misura non valida";
        // Finite but huge values and nan are refused as well as negatives and zero widths, so the
        // measure check is more than a sign test.
        QTest::newRow("far away") << QByteArray(kHead + "[Testo]\nPosizione = 1e308; 2; 3; 4\n") << "riga 4: misura non valida";
        QTest::newRow("nan") << QByteArray(kHead + "[Testo]\nPosizione = nan; 2; 3; 4\n") << "riga 4: misura non valida";
        QTest::newRow("huge font") << QByteArray(kHead + "[Testo]\nCarattere = Sans; 5000\n")
                                   << "riga 4: dimensione del carattere non valida";
        QTest::newRow("bad style") << QByteArray(kHead + "[Testo]\nCarattere = Sans; 9; sottolineato\n")
                                   << "riga 4: stile del carattere sconosciuto";
        QTest::newRow("bad word") << QByteArray(kHead + "[Testo]\nPagine = alcune\n") << "riga 4: valore \"alcune\" non ammesso";
        QTest::newRow("bad column") << QByteArray(kHead + "[Testo]\nColonne = 70; larga\n") << "riga 4: misura non valida \"larga\"";
        QTest::newRow("bad column alignment") << QByteArray(kHead + "[Testo]\nColonne = 70 giustificata\n")
                                              << "riga 4: valore \"giustificata\" non ammesso";
        QTest::newRow("text without place") << QByteArray(kHead + "[Testo]\nContenuto = x\n[Testo]\nPosizione = 1; 1; 1; 1\n")
                                            << "riga 3: manca la chiave Posizione";
        QTest::newRow("last text without place") << QByteArray(kHead + "[Testo]\nContenuto = x\n")
                                                 << "riga 3: manca la chiave Posizione";
        QTest::newRow("column first") << QByteArray(kHead + "[Colonna]\n") << "riga 3: una colonna deve seguire";
        QTest::newRow("two tables") << QByteArray(kHead + "[Tabella]\nPosizione = 1; 1; 1; 1\n[Tabella]\n")
                                    << "riga 5: un progetto ha una sola tabella";
        QTest::newRow("two project sections") << QByteArray(kHead + "[Progetto]\n") << "riga 3: la sezione [Progetto] è ripetuta";
        // 30000 characters on one line is refused with that line's number, even though the file as
        // a whole is far below the size limit.
        QTest::newRow("endless line") << QByteArray(kHead + "[Testo]\nContenuto = " + QByteArray(30000, 'x') + "\n")
                                      << "riga 4: riga troppo lunga";
        // Two MiB of comment characters is refused for size alone, whatever the content.
        QTest::newRow("too big") << QByteArray(kHead + QByteArray(2 * 1024 * 1024, '#')) << "troppo grande";

        // 501 well-formed texts exceed the number of text objects the parser accepts.
        QByteArray many = kHead;
        for (int i = 0; i < 501; ++i)
            many += "[Testo]\nPosizione = 1; 1; 1; 1\n";
        QTest::newRow("too many texts") << many << "troppi oggetti di testo";
    }

    void badFilesAreRefusedWithTheirLine()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QString error;
        // Parsing must fail. If the fragment is missing, QVERIFY2 prints the whole error actually
        // produced.
        QVERIFY(!ReportProject::parse(text, &error));
        QVERIFY2(error.contains(message), qPrintable(error));
    }

    // Names are matched against the folder regardless of case, and so is a full path inside the
    // folder. resolve always returns the path with the spelling found on disk.
    void projectsAreFoundWhateverTheCase()
    {
        ReportFolderFixture folder;
        folder.write(QStringLiteral("NotaDe.lst"), invoiceProject());
        const ReportFolder reports(folder.folder());
        QString error;
        for (const QString &name : {QStringLiteral("NotaDe.lst"), QStringLiteral("NotaDE.lst"), QStringLiteral("notade.LST"),
                                    folder.path(QStringLiteral("NOTADE.lst"))}) {
            QCOMPARE(reports.resolve(name, &error), folder.path(QStringLiteral("NotaDe.lst")));
            QVERIFY(reports.load(name, &error));
        }
        // Saving under another case writes the one existing file.
        QVERIFY(reports.save(ReportProject(), QStringLiteral("NOTADE.LST"), &error));
        QCOMPARE(QDir(folder.folder()).entryList(QDir::Files), QStringList{QStringLiteral("NotaDe.lst")});
        QVERIFY(reports.load(QStringLiteral("notade.lst"), &error)->texts.isEmpty());
        // Where both spellings exist, the exact one is taken.
        folder.write(QStringLiteral("NotaDE.lst"), invoiceProject());
        QCOMPARE(reports.resolve(QStringLiteral("NotaDE.lst"), &error), folder.path(QStringLiteral("NotaDE.lst")));
    }

    // Names that must be refused: parent references in either slash style, sub-folders, absolute
    // paths, empty or folder-only names, control characters, and a link leading out of the folder.
    void nothingOutsideTheReportFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../FatVe.lst";
        QTest::newRow("parent, backslashes") << "..\\FatVe.lst";
        QTest::newRow("sub-folder") << "sotto/FatVe.lst";
        QTest::newRow("absolute") << "/etc/passwd";
        QTest::newRow("dot-dot") << "..";
        QTest::newRow("empty") << "";
        QTest::newRow("folder only") << "report/";
        QTest::newRow("control character") << QStringLiteral("Fat\nVe.lst");
        QTest::newRow("escaping link") << "Fuori.lst";
    }

    void nothingOutsideTheReportFolder()
    {
        QFETCH(QString, name);
        ReportFolderFixture outside;
        outside.write(QStringLiteral("Fuori.lst"), invoiceProject());
        ReportFolderFixture folder;
        // Fuori.lst inside the folder is a symbolic link to a project in another temporary folder.
        // Only the "escaping link" row uses this name, but every row creates the link.
        QVERIFY(QFile::link(outside.path(QStringLiteral("Fuori.lst")), folder.path(QStringLiteral("Fuori.lst"))));
        const ReportFolder reports(folder.folder());

        QString error;
        // resolve, load and save each refuse the name, and the message mentions the print project.
        QVERIFY(reports.resolve(name, &error).isEmpty());
        QVERIFY(error.contains(QStringLiteral("progetto di stampa")));
        QVERIFY(!reports.load(name, &error));
        QVERIFY(!reports.save(invoiceProject(), name, &error));
        // The outside file still has the size of the serialized invoice project, so save did not
        // write through the link.
        QCOMPARE(QFile(outside.path(QStringLiteral("Fuori.lst"))).size(), qint64(invoiceProject().serialize().size()));
    }

    void missingAndBadFilesGetAClearMessage()
    {
        ReportFolderFixture folder;
        folder.write(QStringLiteral("Rotto.lst"), kHead + "[Testo]\nPosizione = 1; 1\n");
        const ReportFolder reports(folder.folder());
        QString error;
        QVERIFY(!reports.load(QStringLiteral("FatVe.lst"), &error));
        QCOMPARE(error, QStringLiteral("Il progetto di stampa \"FatVe.lst\" non è stato trovato nella cartella dei report."));
        // The message names the file as spelled on disk, Rotto.lst, though rotto.lst was asked
        // for. It wraps the parser's error with its line.
        QVERIFY(!reports.load(QStringLiteral("rotto.lst"), &error));
        QCOMPARE(error, QStringLiteral("Il progetto di stampa \"Rotto.lst\" non è valido (riga 4: la posizione vuole quattro "
                                       "misure (sinistra; alto; larghezza; altezza))."));
    }

    void savingReplacesTheFileWhole()
    {
        ReportFolderFixture folder;
        const ReportFolder reports(folder.folder());
        QString error;
        QVERIFY(reports.save(invoiceProject(), QStringLiteral("Fattura.lst"), &error));
        QCOMPARE(*reports.load(QStringLiteral("Fattura.lst"), &error), invoiceProject());
        // No temporary file is left next to it.
        QCOMPARE(QDir(folder.folder()).entryList(QDir::Files), QStringList{QStringLiteral("Fattura.lst")});

        // A save that cannot be written whole keeps the old file as it was and
        // leaves nothing behind. The file-size limit makes the write fail for
        // any user, root included.
        ReportProject changed = invoiceProject();
        changed.texts.clear();
        bool saved = false;
        {
            // The braces limit the FileSizeLimit object's lifetime to the save call alone.
            FileSizeLimit limit(64);
            saved = reports.save(changed, QStringLiteral("Fattura.lst"), &error);
        }
        QVERIFY(!saved);
        QVERIFY(error.startsWith(QStringLiteral("Impossibile salvare il progetto di stampa \"Fattura.lst\"")));
        // After the failed save the old file still loads as the invoice project and stays the only
        // file, so a failed write neither truncates nor litters.
        QCOMPARE(*reports.load(QStringLiteral("Fattura.lst"), &error), invoiceProject());
        QCOMPARE(QDir(folder.folder()).entryList(QDir::Files), QStringList{QStringLiteral("Fattura.lst")});
    }

    void theInstalledSampleIsAValidProject()
    {
        // Reads the sample from the built program's report folder, so this case depends on the
        // build having placed it there.
        const ReportFolder reports(QDir(ProgramFixture::builtProgramFolder()).filePath(QStringLiteral("report")));
        QString error;
        // The sample's name is upper case on disk, and the project it holds has a table with four
        // columns.
        const auto project = reports.load(QStringLiteral("PROVA.LST"), &error);
        QVERIFY2(project, qPrintable(error));
        QVERIFY(project->table);
        QCOMPARE(project->table->columns.size(), 4);
    }

    // Every project the program installs reads as a project.
    void everyInstalledProjectIsValid()
    {
        const QDir folder(QDir(ProgramFixture::builtProgramFolder()).filePath(QStringLiteral("report")));
        const ReportFolder reports(folder.path());
        // Both extension spellings are listed, because the patterns can be case-sensitive
        // depending on the file system.
        const QStringList names = folder.entryList({QStringLiteral("*.lst"), QStringLiteral("*.LST")}, QDir::Files);
        // Requiring more than five files stops the loop below from passing vacuously on an empty
        // or misplaced folder.
        QVERIFY(names.size() > 5);
        for (const QString &name : names) {
            QString error;
            // The failure message carries the file name, since this loop covers many files.
            QVERIFY2(reports.load(name, &error), qPrintable(name + QStringLiteral(": ") + error));
        }
    }
};

// QTEST_MAIN provides main. The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestReportProject)
#include "tst_reportproject.moc"
