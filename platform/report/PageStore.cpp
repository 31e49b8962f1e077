#include "PageStore.h"

#include "FileHandles.h"
#include "TemporaryFolder.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace amb::report {

PageStore::~PageStore() = default;

ReportPage PageStore::page(int index) const
{
    if (index < 0 || index >= pageCount())
        return {};
    ReportPage page = stored(index);
    const QString count = QString::number(pageCount());
    for (PlacedText &text : page.texts)
        text.text.replace(kPageCountMark, count);
    for (QStringList &line : page.lines)
        line.replaceInStrings(kPageCountMark, count);
    return page;
}

namespace {

// How the pages are packed in a file, whichever Qt reads them back.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// A page that cannot be read back stops the print: it is never printed
// empty or in part.
Error unreadable(const QString &reason, std::source_location where = std::source_location::current())
{
    return Error(QCoreApplication::translate("PageStore", "Impossibile rileggere le pagine della stampa dal file "
                                                          "temporaneo: %1.")
                     .arg(reason),
                 where);
}

class MemoryPages : public PageStore
{
public:
    void append(const ReportPage &page) override { m_pages.append(page); }
    int pageCount() const override { return int(m_pages.size()); }

protected:
    ReportPage stored(int index) const override { return m_pages.at(index); }

private:
    QList<ReportPage> m_pages;
};

// A file in the temporary folder `folder` that loses its name at once: only
// its descriptor reaches it, and the system frees it when that closes, even
// when the program is killed. -1 when none can be made.
int anonymousFile(const QString &folder)
{
    QByteArray pattern = QDir(folder).filePath(QStringLiteral("ambrivo-stampa-XXXXXX")).toLocal8Bit();
    const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor >= 0)
        ::unlink(pattern.constData());
    return descriptor;
}

// The first pages in memory, as a short report needs no more; from the
// first page beyond them, every page in a file without a name, packed and
// compressed, with only where each page starts held in memory. The fonts of
// the texts are few and kept once. When no file can be made the pages stay
// in memory.
class SpooledPages : public PageStore
{
public:
    // The pages held in memory before the file takes them.
    static constexpr qsizetype kHeldPages = 16;

    void append(const ReportPage &page) override
    {
        if (!m_spilled && (m_held.size() < kHeldPages || !spill())) {
            m_held.append(page);
            return;
        }
        write(page);
    }

    int pageCount() const override { return int(m_spilled ? m_offsets.size() : m_held.size()); }
    bool failed() const override { return m_failed; }

    QString failure() const override
    {
        if (!m_failed)
            return {};
        const QString folder = QDir::toNativeSeparators(m_folder);
        const QString reason = files::systemError(m_error);
        if (files::noRoom(m_error)) {
            return QCoreApplication::translate("PageStore", "Impossibile preparare le pagine della stampa: la cartella "
                                                            "dei file temporanei \"%1\" è piena (%2).")
                .arg(folder, reason);
        }
        return QCoreApplication::translate("PageStore", "Impossibile preparare le pagine della stampa nella cartella "
                                                        "dei file temporanei \"%1\": %2.")
            .arg(folder, reason);
    }

protected:
    ReportPage stored(int index) const override
    {
        if (!m_spilled)
            return m_held.at(index);
        if (m_failed)
            throw unreadable(QCoreApplication::translate("PageStore", "le pagine non vi sono state scritte per intero"));
        const qint64 from = m_offsets.at(index);
        const qint64 to = index + 1 < m_offsets.size() ? m_offsets.at(index + 1) : m_end;
        if (!m_file.seek(from))
            throw unreadable(m_file.errorString());
        const QByteArray compressed = m_file.read(to - from);
        if (compressed.size() != to - from) {
            throw unreadable(m_file.error() != QFileDevice::NoError
                                 ? m_file.errorString()
                                 : QCoreApplication::translate("PageStore", "il file è più corto delle pagine scritte"));
        }
        const QByteArray packed = qUncompress(compressed);
        QDataStream in(packed);
        in.setVersion(kStreamVersion);
        ReportPage page;
        qint32 number = 0, texts = 0;
        in >> number >> page.headings >> texts;
        page.number = number;
        // A damaged count asks for no more room than the packed page could fill.
        page.texts.reserve(qBound(0, texts, int(packed.size())));
        for (qint32 i = 0; i < texts && in.status() == QDataStream::Ok; ++i) {
            PlacedText text;
            qint32 font = 0;
            qint8 align = 0;
            in >> text.rect >> text.text >> font >> align;
            text.font = m_fonts.value(font);
            text.align = Align(align);
            page.texts.append(std::move(text));
        }
        in >> page.rules >> page.frames >> page.lines;
        if (packed.isEmpty() || texts < 0 || in.status() != QDataStream::Ok || !in.atEnd())
            throw unreadable(QCoreApplication::translate("PageStore", "la pagina %1 è danneggiata").arg(index + 1));
        return page;
    }

private:
    // Moves the pages held into a new file; false when none can be made.
    bool spill()
    {
        m_folder = temporaryFolder();
        const int descriptor = anonymousFile(m_folder);
        if (descriptor < 0)
            return false;
        // Unbuffered: each page reaches the file as it is written, and a
        // write that fails says so there.
        if (!m_file.open(descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
            ::close(descriptor);
            return false;
        }
        m_spilled = true;
        for (const ReportPage &held : std::as_const(m_held))
            write(held);
        m_held.clear();
        return true;
    }

    void write(const ReportPage &page)
    {
        QByteArray packed;
        {
            QDataStream out(&packed, QIODevice::WriteOnly);
            out.setVersion(kStreamVersion);
            out << qint32(page.number) << page.headings << qint32(page.texts.size());
            for (const PlacedText &text : page.texts)
                out << text.rect << text.text << qint32(fontIndex(text.font)) << qint8(text.align);
            out << page.rules << page.frames << page.lines;
        }
        const QByteArray compressed = qCompress(packed, 1);
        // A page that cannot be written (a full disk) fails the report; the
        // page count goes on, so that the layout can end.
        if (!m_failed) {
            m_error = files::writeWhole(m_file.handle(), compressed, m_end);
            m_failed = m_error != 0;
        }
        m_offsets.append(m_end);
        m_end += compressed.size();
    }

    qsizetype fontIndex(const FontSpec &font)
    {
        const qsizetype found = m_fonts.indexOf(font);
        if (found >= 0)
            return found;
        m_fonts.append(font);
        return m_fonts.size() - 1;
    }

    QList<ReportPage> m_held;
    QString m_folder; // the temporary folder the file is in
    bool m_spilled = false;
    mutable QFile m_file;
    QList<qint64> m_offsets;
    qint64 m_end = 0;
    QList<FontSpec> m_fonts;
    bool m_failed = false;
    int m_error = 0; // the system's, of the write that failed
};

} // namespace

std::shared_ptr<PageStore> PageStore::inMemory()
{
    return std::make_shared<MemoryPages>();
}

std::shared_ptr<PageStore> PageStore::spooled()
{
    return std::make_shared<SpooledPages>();
}

} // namespace amb::report
