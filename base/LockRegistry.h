#pragma once

#include "IBase.h"

#include <QSqlDatabase>

namespace amb::base {

// The lock registry (usr.Accessi) as the base object keeps it: one row for
// each record a (user, workstation) holds for editing, and one for each login.
// Taking a lock tests and writes in one write transaction, so two
// workstations are never both granted the same record.
class LockRegistry
{
public:
    struct Holder
    {
        QString user;
        QString workstation;
    };

    LockRegistry(QSqlDatabase database, Holder self);

    // Another holder of the record, if any (the same user on the same
    // workstation is not another).
    std::optional<LockHolder> otherHolder(const LockRequest &request) const;
    // True when every used key slot has a value, and at least one is used.
    static bool hasKey(const LockRequest &request);
    // Tests, and for an edit lock takes, the record. False when another holds
    // it; throws DbError for a request without a key.
    bool acquire(const LockRequest &request);
    // Removes this holder's rows for the record.
    void release(const LockRequest &request);
    void registerSession(const QString &module, const QString &user, const QString &workstation);

    // Which database a lock's path names, as stored: "data", "user", "locdata".
    static QString archiveName(const QString &databasePath);
    // A key value as stored, so that one record always has one text.
    static QString normalizedKey(const LockKey &key);

private:
    QVariantList recordValues(const LockRequest &request) const;
    // The record as this holder on this connection holds it, as one text.
    QString heldRecord(const LockRequest &request) const;

    QSqlDatabase m_database;
    Holder m_self;
};

} // namespace amb::base
