#include "LockRegistry.h"

#include "Clock.h"
#include "Database.h"
#include "Dates.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <chrono>
#include <thread>

namespace amb::base {

namespace {
const QString kUnused = QStringLiteral(":_:");
const QString kRecordCondition = QStringLiteral(
    "Tabella = ? AND Archivio = ? AND ValChiave1 = ? AND ValChiave2 = ? AND ValChiave3 = ?");

// A holder that lets a record go and asks for it again at once would always
// be first: the others were refused and try again a moment later. So a
// record let go is not taken again by the same holder for this long, which
// no person at a keyboard notices.
constexpr auto kRetakePause = std::chrono::milliseconds(3);

class RecentReleases
{
public:
    static RecentReleases &instance()
    {
        static RecentReleases releases;
        return releases;
    }

    void released(const QString &record)
    {
        QMutexLocker locker(&m_mutex);
        if (m_times.size() > 1000)
            m_times.clear();
        m_times.insert(record, std::chrono::steady_clock::now());
    }

    // Waits out the rest of the pause after this holder let `record` go.
    void pauseBeforeRetaking(const QString &record)
    {
        std::chrono::steady_clock::time_point releasedAt;
        {
            QMutexLocker locker(&m_mutex);
            const auto found = m_times.constFind(record);
            if (found == m_times.cend())
                return;
            releasedAt = found.value();
            m_times.erase(found);
        }
        const auto waited = std::chrono::steady_clock::now() - releasedAt;
        if (waited < kRetakePause)
            std::this_thread::sleep_for(kRetakePause - waited);
    }

private:
    QMutex m_mutex;
    QHash<QString, std::chrono::steady_clock::time_point> m_times;
};

} // namespace

LockRegistry::LockRegistry(QSqlDatabase database, Holder self)
    : m_database(std::move(database))
    , m_self(std::move(self))
{
}

QString LockRegistry::archiveName(const QString &databasePath)
{
    const QString path = databasePath.trimmed();
    if (path.isEmpty() || path == kUnused)
        return QStringLiteral("data");
    // Workstations reach the shared folder by different paths: the file's own
    // name tells the databases apart.
    return QFileInfo(path).completeBaseName().toLower();
}

QString LockRegistry::normalizedKey(const LockKey &key)
{
    const QString value = key.value.trimmed();
    if (value == kUnused)
        return kUnused;
    switch (key.type) {
    case KeyType::Number: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        return ok ? QString::number(number) : value;
    }
    case KeyType::Date: {
        QDate date = Dates::fromDisplay(value);
        if (!date.isValid())
            date = Dates::fromIso(value);
        return date.isValid() ? Dates::toIso(date) : value;
    }
    case KeyType::Text:
        break;
    }
    return value;
}

QVariantList LockRegistry::recordValues(const LockRequest &request) const
{
    return {request.table, archiveName(request.databasePath), normalizedKey(request.keys[0]),
            normalizedKey(request.keys[1]), normalizedKey(request.keys[2])};
}

std::optional<LockHolder> LockRegistry::otherHolder(const LockRequest &request) const
{
    const auto rows = Sql::records(m_database,
                                   QStringLiteral("SELECT User, Postazione, Modulo, DescFrm, Ore FROM usr.Accessi "
                                                  "WHERE %1 AND NOT (User = ? AND Postazione = ?) ORDER BY id LIMIT 1")
                                       .arg(kRecordCondition),
                                   recordValues(request) + QVariantList{m_self.user, m_self.workstation});
    if (rows.isEmpty())
        return std::nullopt;
    const QSqlRecord &row = rows.first();
    return LockHolder{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                      row.value(3).toString(), row.value(4).toString()};
}

bool LockRegistry::hasKey(const LockRequest &request)
{
    bool used = false;
    for (const LockKey &key : request.keys) {
        if (key.value.trimmed() == kUnused)
            continue;
        if (key.value.trimmed().isEmpty())
            return false;
        used = true;
    }
    return used;
}

bool LockRegistry::acquire(const LockRequest &request)
{
    // A record without a key cannot be told apart from any other: holding it
    // would hold nothing, and a second workstation would be granted it too.
    if (!hasKey(request))
        throw DbError(QStringLiteral("Impossibile Bloccare il Dato: la Chiave del Record è Vuota."));
    // A record another holds is refused on a plain read, without queueing
    // for the write lock the other workstations need to take and let go.
    if (otherHolder(request))
        return false;
    if (request.mode != LockMode::Edit)
        return true;
    RecentReleases::instance().pauseBeforeRetaking(heldRecord(request));
    // Tested again and written under the write lock, in as few statements as
    // it takes: two workstations are never both granted the record.
    Transaction transaction(m_database);
    if (otherHolder(request))
        return false;
    const QVariantList record = recordValues(request);
    Sql::exec(m_database,
              QStringLiteral("INSERT INTO usr.Accessi (User, Postazione, Modulo, DescFrm, Ore, Tabella, Archivio, "
                             "ValChiave1, ValChiave2, ValChiave3, CampoChiave1, CampoChiave2, CampoChiave3, "
                             "TipoChiave1, TipoChiave2, TipoChiave3) "
                             "SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? "
                             "WHERE NOT EXISTS (SELECT 1 FROM usr.Accessi WHERE %1 AND User = ? AND Postazione = ?)")
                  .arg(kRecordCondition),
              QVariantList{m_self.user, m_self.workstation, request.module, request.description,
                           Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}
                  + record
                  + QVariantList{request.keys[0].field, request.keys[1].field, request.keys[2].field,
                                 int(request.keys[0].type), int(request.keys[1].type), int(request.keys[2].type)}
                  + record + QVariantList{m_self.user, m_self.workstation});
    transaction.commit();
    return true;
}

void LockRegistry::release(const LockRequest &request)
{
    if (!hasKey(request))
        return; // never granted
    // One statement: atomic on its own, and part of the caller's transaction
    // when there is one.
    Sql::exec(m_database,
              QStringLiteral("DELETE FROM usr.Accessi WHERE %1 AND User = ? AND Postazione = ?").arg(kRecordCondition),
              recordValues(request) + QVariantList{m_self.user, m_self.workstation});
    RecentReleases::instance().released(heldRecord(request));
}

QString LockRegistry::heldRecord(const LockRequest &request) const
{
    QStringList parts{m_database.connectionName(), m_self.user, m_self.workstation};
    for (const QVariant &value : recordValues(request))
        parts << value.toString();
    return parts.join(QChar(0x1f));
}

void LockRegistry::registerSession(const QString &module, const QString &user, const QString &workstation)
{
    Transaction transaction(m_database);
    Sql::exec(m_database,
              QStringLiteral("INSERT INTO usr.Accessi (User, Postazione, Modulo, DescFrm, Ore) VALUES (?, ?, ?, ?, ?)"),
              {user, workstation, module, QStringLiteral("Accesso al Programma"),
               Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))});
    transaction.commit();
}

} // namespace amb::base
