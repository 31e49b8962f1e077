// AmbrivoJetReader <file> <table>...: reads the tables of a Jet file and
// writes them to standard output as frames (JetStream.h). The import runs
// it as a child process with a time and a memory limit, because libmdb can
// loop for ever on a damaged file; its standard error is thrown away, since
// libmdb can write warnings there without end. It ends with one of the
// codes of jetstream::ReaderExit.
#include "AllocationWatch.h"
#include "JetReader.h"
#include "JetStream.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace amb::settings;
namespace js = amb::settings::jetstream;

namespace {

// Standard output, written in large pieces.
class Output
{
public:
    ~Output() { flush(); }

    void add(js::Frame kind, const QByteArray &payload = {})
    {
        m_pending += js::frame(kind, payload);
        if (m_pending.size() >= kPiece)
            flush();
    }

    void flush()
    {
        qsizetype done = 0;
        while (done < m_pending.size()) {
            const ssize_t written = ::write(STDOUT_FILENO, m_pending.constData() + done, size_t(m_pending.size() - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                ::_exit(int(js::ReaderExit::OutputClosed)); // the import is gone
            done += written;
        }
        m_pending.clear();
    }

private:
    static constexpr qsizetype kPiece = 64 * 1024;
    QByteArray m_pending;
};

void silenceStandardError()
{
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
}

void readTable(const JetReader &reader, const QString &name, Output &out)
{
    const QString stored = reader.tableName(name);
    if (stored.isEmpty()) {
        out.add(js::Frame::Table, js::table(name, QString(), {}));
        return;
    }
    try {
        out.add(js::Frame::Table, js::table(name, stored, reader.columns(stored)));
        const qint64 rows = reader.readRows(stored, [&out](const QVariantList &values) {
            out.add(js::Frame::Row, js::row(values));
        });
        out.add(js::Frame::TableEnd, js::rowCount(rows));
    } catch (const JetError &) {
        out.add(js::Frame::TableDamaged, js::text(name));
    }
}

} // namespace

int main(int argc, char **argv)
{
    silenceStandardError();
    allocationwatch::install();
    if (argc < 2)
        return int(js::ReaderExit::Usage);
    Output out;
    try {
        const JetReader reader(QFile::decodeName(argv[1]));
        for (int i = 2; i < argc; ++i)
            readTable(reader, QString::fromLocal8Bit(argv[i]), out);
    } catch (const JetError &error) {
        out.add(js::Frame::FileError, js::text(error.message()));
    }
    out.add(js::Frame::Done);
    out.flush();
    return int(js::ReaderExit::Done);
}
